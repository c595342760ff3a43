#include "window_set.h"

#include "about_window.h"
#include "engine_list_window.h"
#include "history_window.h"
#include "main_window.h"
#include "pictures_window.h"
#include "propeller_info_window.h"

velkaro::ui::TForm1* Form1 = nullptr;
velkaro::ui::TForm2* Form2 = nullptr;
velkaro::ui::TForm3* Form3 = nullptr;
velkaro::ui::TForm4* Form4 = nullptr;
velkaro::ui::TForm5* Form5 = nullptr;
velkaro::ui::TForm6* Form6 = nullptr;

namespace velkaro::ui {

void CreateWindowSet()
{
    // The secondary windows belong to the main window, so they stay above it
    // and go with it.
    Form1 = new TForm1;
    Form2 = new TForm2(Form1);
    Form3 = new TForm3(Form1);
    Form4 = new TForm4(Form1);
    Form5 = new TForm5(Form1);
    Form6 = new TForm6(Form1);
}

void DestroyWindowSet()
{
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    Form6 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

}  // namespace velkaro::ui
