// Starts a program and reports how long it took until its first top-level
// window was mapped and until its first frame was painted, and the peak
// resident memory of the run:
//   startup_probe PROGRAM  ->  "<map ms> <first paint ms> <peak kB>"
// The program is one built with the first-paint probe (first_paint_probe.h):
// it writes "first paint" to standard output after its first frame and ends.
#include <xcb/xcb.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_probe PROGRAM [ARGS...]\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "startup_probe: no X display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    int output[2];
    if (pipe(output) != 0)
        return 2;
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    close(output[1]);

    // Both come in, in either order: the X server's MapNotify and the
    // program's line after its first frame.
    double mapped = -1;
    double painted = -1;
    std::string line;
    pollfd watched[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {output[0], POLLIN, 0}};
    while (mapped < 0 || painted < 0) {
        if (poll(watched, 2, 30000) <= 0)
            break;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && mapped < 0)
                mapped = MillisecondsSince(start);
            std::free(event);
        }
        if (watched[1].revents & (POLLIN | POLLHUP)) {
            char buffer[64];
            const ssize_t n = read(output[0], buffer, sizeof buffer);
            if (n <= 0) {
                watched[1].fd = -1;
            } else {
                line.append(buffer, static_cast<std::size_t>(n));
                if (painted < 0 && line.find("first paint") != std::string::npos)
                    painted = MillisecondsSince(start);
            }
        }
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    xcb_disconnect(connection);
    if (mapped < 0 || painted < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup_probe: %s did not map a window, paint it and exit cleanly\n", argv[1]);
        return 1;
    }
    std::printf("%.2f %.2f %ld\n", mapped, painted, usage.ru_maxrss);
    return 0;
}
