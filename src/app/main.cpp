#include "app/Start.h"
#include "ui/MessageBox.h"
#include "ui/Translation.h"
#include "ui/Windows.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The program takes nothing from its command line: Qt sees only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    // Qt's own buttons, menus and dialogs speak the shop's language, as the windows do.
    dorva::ui::installQtTranslation(&app);
    dorva::ui::installFailureBoxes();
    if (!dorva::StartProgram())
        return 1;
    const int code = QApplication::exec();
    // Windows that the end of the program left behind go before the application does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
