/*
 * Builds a sea trial as a list of phases, each a duration with a speed and a heading function, and
 * notes the true passes, turns and hole shot while the list grows. It then walks the phases in
 * small time steps to follow the true position, takes one noisy fix per sample and writes the
 * fixes in the requested format. A running clock ties truth to phases, so a pass or turn is noted
 * before its own phase is appended. All noise comes from one seeded generator, so the order of the
 * draws is part of the output.
 */
#include "trial_simulator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>

namespace velkaro::track::testing {
namespace {

constexpr double kPi = std::numbers::pi;
// Heading of the first pass of each pair; the second runs back at 215 degrees.
constexpr double kAxisDegrees = 35;
constexpr double kTurnRadius = 60;
constexpr double kRampSeconds = 10;
constexpr double kTau = 4;                        // the launch: v = V tanh(t / tau)
constexpr std::int64_t kStartMs = 1781431200000;  // 2026-06-14T10:00:00Z

// The boat's true course: speed over ground (m/s) and heading (degrees) as
// functions of time, phase after phase.
struct Phase {
    double seconds;
    // Both functions take seconds since the start of their own phase, not since the start of the
    // track.
    std::function<double(double)> speed;
    std::function<double(double)> heading;
};

// Half a cosine wave from one speed to the other as u goes from 0 to 1. Its slope is zero at both
// ends, so the speed joins the steady phases without a kink: from 18 to 8 m/s it passes 13 at u =
// 0.5.
double Ramp(double from, double to, double u) { return from + (to - from) * (1 - std::cos(kPi * u)) / 2; }

struct Noise {
    std::mt19937_64 random;
    double drift[2] = {0, 0};
    double gauss()
    {
        // Box-Muller on the raw 64-bit draws: the same numbers from every
        // standard library.
        const double u1 = (static_cast<double>(random() >> 11) + 0.5) / 9007199254740992.0;
        const double u2 = (static_cast<double>(random() >> 11) + 0.5) / 9007199254740992.0;
        return std::sqrt(-2 * std::log(u1)) * std::cos(2 * kPi * u2);
    }
};

std::string Two(int value)
{
    std::string text = std::to_string(value);
    return value < 10 ? "0" + text : text;
}

// One sample as the receiver would report it: position and speed carry noise, the heading is the
// true one.
struct Fix {
    std::int64_t ms;
    double latitude;
    double longitude;
    double speedMps;
    double heading;
};

// The checksum is the exclusive or of the characters between the dollar sign and the asterisk, as
// two upper-case hex digits. The body "A" gives "$A*41".
std::string NmeaSentence(const std::string& body)
{
    unsigned sum = 0;
    for (const char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    const char* hex = "0123456789ABCDEF";
    return "$" + body + "*" + hex[sum >> 4] + hex[sum & 15] + "\r\n";
}

// Whole degrees padded to the width, then minutes with two digits before the point: 10.73 with
// width 3 becomes "01043.80000". The sign is dropped here, and the caller adds the hemisphere
// letter from it.
std::string NmeaAngle(double degrees, int width)
{
    const double a = std::fabs(degrees);
    const int whole = static_cast<int>(a);
    const double minutes = (a - whole) * 60;
    std::string d = std::to_string(whole);
    while (static_cast<int>(d.size()) < width) {
        d = "0" + d;
    }
    std::string m = Fixed(minutes, 5);
    if (minutes < 10) {
        m = "0" + m;
    }
    return d + m;
}

std::string Write(const std::vector<Fix>& fixes, const TrialPlan& plan)
{
    std::string out;
    if (plan.format == Format::Gpx) {
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"trial simulator\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
               "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\">\n"
               " <trk><name>Trial</name><trkseg>\n";
        for (const Fix& f : fixes) {
            out += "  <trkpt lat=\"" + Fixed(f.latitude, 8) + "\" lon=\"" + Fixed(f.longitude, 8) + "\"><time>" +
                   WriteUtcTime(f.ms) + "</time>";
            if (plan.speedOverGround) {
                out += "<extensions><gpxtpx:TrackPointExtension><gpxtpx:speed>" + Fixed(f.speedMps, 3) +
                       "</gpxtpx:speed></gpxtpx:TrackPointExtension></extensions>";
            }
            out += "</trkpt>\n";
        }
        out += " </trkseg></trk>\n</gpx>\n";
    } else if (plan.format == Format::Nmea) {
        for (const Fix& f : fixes) {
            // Time of day in milliseconds. The date in the RMC sentence is fixed text, so a trial
            // has to end before midnight; starting at 10:00, the default plan lasts about 14
            // minutes.
            const std::int64_t dayMs = f.ms % 86400000;
            const std::string time =
                Two(static_cast<int>(dayMs / 3600000)) + Two(static_cast<int>(dayMs / 60000 % 60)) +
                Two(static_cast<int>(dayMs / 1000 % 60)) + "." + Two(static_cast<int>(dayMs % 1000 / 10));
            // Speed goes out in knots, 1852 m to the mile: 10 m/s becomes 19.438. Position stands
            // only in this sentence, as the GGA one leaves its position fields empty.
            out += NmeaSentence("GNRMC," + time + ",A," + NmeaAngle(f.latitude, 2) + (f.latitude < 0 ? ",S," : ",N,") +
                                NmeaAngle(f.longitude, 3) + (f.longitude < 0 ? ",W," : ",E,") +
                                Fixed(f.speedMps * 3600 / 1852, 3) + "," + Fixed(f.heading, 1) + ",140626,,,A");
            out += NmeaSentence("GNVTG," + Fixed(f.heading, 1) + ",T,,M," + Fixed(f.speedMps * 3600 / 1852, 3) + ",N," +
                                Fixed(f.speedMps * 3.6, 3) + ",K,A");
            out += NmeaSentence("GNGGA," + time + ",,,,,1,12,0.8,1.0,M,0.0,M,,");
        }
    } else {
        // The header and the rows test the same flag, so the speed column appears in both or in
        // neither.
        out += plan.speedOverGround ? "time,latitude,longitude,altitude,speed (km/h),bearing\n"
                                    : "time,latitude,longitude,altitude,bearing\n";
        for (const Fix& f : fixes) {
            out += WriteUtcTime(f.ms) + "," + Fixed(f.latitude, 7) + "," + Fixed(f.longitude, 7) + ",1.0,";
            if (plan.speedOverGround) {
                out += Fixed(f.speedMps * 3.6, 2) + ",";
            }
            out += Fixed(f.heading, 1) + "\n";
        }
    }
    return out;
}

}  // namespace

std::string Fixed(double value, int decimals)
{
    std::array<char, 64> text{};
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so the end comes from the returned pointer.
    return {text.data(), result.ptr};
}

Trial SimulateTrial(const TrialPlan& plan)
{
    Trial trial;
    trial.startMs = kStartMs;
    trial.currentKmh = plan.currentKmh;
    const double current = plan.currentKmh / 3.6;
    std::vector<Phase> phases;
    double clock = 0;
    // Appends a phase and moves the clock to its end. Between calls the clock is therefore the
    // start of the next phase, which is what the pass and turn records read.
    auto add = [&phases,
                &clock](double seconds, std::function<double(double)> speed, std::function<double(double)> heading) {
        phases.push_back({seconds, std::move(speed), std::move(heading)});
        clock += seconds;
    };
    auto constant = [](double value) { return [value](double) { return value; }; };

    add(10, constant(0), constant(kAxisDegrees));
    const double firstGround = plan.waterKmh.front() / 3.6 + current;
    // The launch: speed V tanh(t/tau) until within 0.1 % of V.
    const double launch = kTau * std::atanh(0.999);
    // Solves V tanh(t / tau) for the times of 3, 30 and 50 km/h. At V = 67.5 km/h they come 0.18,
    // 1.91 and 3.81 s after the launch begins at 10 s, giving a start at 10.18 s, 1.73 s to plane
    // and 3.63 s to 50. The first pass must be faster than 50 km/h over ground, or atanh has no
    // finite value.
    trial.holeShots.push_back({10 + kTau * std::atanh(3 / 3.6 / firstGround),
                               kTau * (std::atanh(30 / 3.6 / firstGround) - std::atanh(3 / 3.6 / firstGround)),
                               kTau * (std::atanh(50 / 3.6 / firstGround) - std::atanh(3 / 3.6 / firstGround))});
    add(
        launch, [firstGround](double t) { return firstGround * std::tanh(t / kTau); }, constant(kAxisDegrees));
    double speed = firstGround * 0.999;
    double heading = kAxisDegrees;
    for (std::size_t pass = 0; pass < plan.waterKmh.size() * 2; ++pass) {
        const bool outward = pass % 2 == 0;
        const double ground = plan.waterKmh[pass / 2] / 3.6 + (outward ? current : -current);
        // The launch ends at speed: no ramp into the first pass.
        if (pass > 0) {
            add(
                kRampSeconds,
                [speed, ground](double t) { return Ramp(speed, ground, t / kRampSeconds); },
                constant(heading));
        }
        trial.passes.push_back({clock, clock + plan.passSeconds, ground * 3.6, heading});
        if (!outward) {
            trial.waterKmh.push_back(plan.waterKmh[pass / 2]);
        }
        add(plan.passSeconds, constant(ground), constant(heading));
        if (pass + 1 == plan.waterKmh.size() * 2) {
            add(
                12, [ground](double t) { return Ramp(ground, 0, t / 12); }, constant(heading));
            break;
        }
        // A pass slower than 8 m/s keeps its own speed through the turn: 30 km/h against a current
        // of 3 is 7.5 m/s.
        const double turnSpeed = std::min(ground, 8.0);
        add(
            kRampSeconds,
            [ground, turnSpeed](double t) { return Ramp(ground, turnSpeed, t / kRampSeconds); },
            constant(heading));
        // Time for half a circle, 23.6 s at 8 m/s.
        const double turnSeconds = kPi * kTurnRadius / turnSpeed;
        trial.turns.push_back({clock, clock + turnSeconds});
        // Turning to starboard one way and to port the other keeps the laps on one line.
        const double sense = outward ? 1 : -1;
        // Heading and sense are captured by value, because the function runs after the loop has
        // moved on to other headings.
        add(turnSeconds, constant(turnSpeed), [heading, sense, turnSeconds](double t) {
            return std::fmod(heading + sense * 180 * t / turnSeconds + 360, 360);
        });
        heading = std::fmod(heading + 180, 360);
        speed = turnSpeed;
    }
    add(10, constant(0), constant(heading));

    // Integrated in small steps with the ellipsoid's radii where the boat is.
    Noise noise{std::mt19937_64(plan.seed)};
    const double stepMs = 1000.0 / plan.hz;
    const double tau = 600;
    const double sigma = 3;
    const double jitter = 0.15;
    std::vector<Fix> fixes;
    double latitude = 59.91;
    double longitude = 10.73;
    double t = 0;
    std::size_t phase = 0;
    double phaseStart = 0;
    const auto total = static_cast<std::int64_t>(std::floor(clock * plan.hz));
    for (std::int64_t k = 0; k <= total; ++k) {
        const double target = static_cast<double>(k) / plan.hz;
        // Steps of at most 5 ms, 20 between fixes at 10 Hz and 200 at 1 Hz. The small margin keeps
        // rounding in t from causing one more, almost empty step.
        while (t < target - 1e-9) {
            const double dt = std::min(0.005, target - t);
            // Speed and heading are taken at the middle of the step, which follows ramps and turns
            // more closely than its start would.
            const double mid = t + dt / 2;
            while (phase + 1 < phases.size() && mid > phaseStart + phases[phase].seconds) {
                phaseStart += phases[phase].seconds;
                ++phase;
            }
            const double v = phases[phase].speed(mid - phaseStart);
            const double h = phases[phase].heading(mid - phaseStart) * kPi / 180;
            const double phi = latitude * kPi / 180;
            const double e2 = 0.0066943799901413165;
            const double w = 1 - e2 * std::sin(phi) * std::sin(phi);
            const double meridional = 6378137.0 * (1 - e2) / (w * std::sqrt(w));
            const double primeVertical = 6378137.0 / std::sqrt(w);
            latitude += v * std::cos(h) * dt / meridional * 180 / kPi;
            longitude += v * std::sin(h) * dt / (primeVertical * std::cos(phi)) * 180 / kPi;
            t += dt;
        }
        // Each fix keeps most of the last drift and adds just enough new noise to hold the spread
        // at sigma: at 10 Hz the decay is 0.99983 and the addition about 0.055 m.
        const double decay = std::exp(-1.0 / plan.hz / tau);
        for (double& d : noise.drift) {
            d = d * decay + sigma * std::sqrt(1 - decay * decay) * noise.gauss();
        }
        // The first drift is drawn at full spread, so the track does not start with an unusually
        // small error. The two draws in the loop above are replaced but still advance the
        // generator.
        if (k == 0) {
            noise.drift[0] = sigma * noise.gauss();
            noise.drift[1] = sigma * noise.gauss();
        }
        // The last step was judged by its middle, so the sample itself can already lie in the next
        // phase.
        while (phase + 1 < phases.size() && target > phaseStart + phases[phase].seconds) {
            phaseStart += phases[phase].seconds;
            ++phase;
        }
        const double east = noise.drift[0] + jitter * noise.gauss();
        const double north = noise.drift[1] + jitter * noise.gauss();
        const double phi = latitude * kPi / 180;
        // Near rest the noise can push the speed below zero, which no receiver reports, so the
        // sign is dropped.
        const double sog = std::fabs(phases[phase].speed(target - phaseStart) + 0.05 * noise.gauss());
        // Counted from the sample number and not summed up, so rounding to whole milliseconds
        // never accumulates. The noise is added to the fix alone and leaves the true position
        // untouched for the next step.
        fixes.push_back({kStartMs + static_cast<std::int64_t>(std::llround(static_cast<double>(k) * stepMs)),
                         latitude + north / 6366000.0 * 180 / kPi,
                         longitude + east / (6394000.0 * std::cos(phi)) * 180 / kPi,
                         sog,
                         phases[phase].heading(target - phaseStart)});
    }
    trial.text = Write(fixes, plan);
    return trial;
}

}  // namespace velkaro::track::testing
