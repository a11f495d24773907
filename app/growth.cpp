#include "CellForm.h"
#include "TApplication.h"

int main(int /*argc*/, char** argv) {
    TApplication application(argv[0]);
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
