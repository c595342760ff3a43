#pragma once

// The program's six windows, each created once at start and reached through
// its reference here for the whole run. A reference stays null while its
// window is not part of the program; commands that would show it do nothing.

namespace velkaro::ui {
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
}  // namespace velkaro::ui

extern velkaro::ui::TForm1* Form1;
extern velkaro::ui::TForm2* Form2;
extern velkaro::ui::TForm3* Form3;
extern velkaro::ui::TForm4* Form4;
extern velkaro::ui::TForm5* Form5;
extern velkaro::ui::TForm6* Form6;

namespace velkaro::ui {

// Creates the windows in their fixed order (main window first) and leaves only
// the main window to be shown by the caller.
void CreateWindowSet();

// Frees them again, secondary windows first.
void DestroyWindowSet();

}  // namespace velkaro::ui
