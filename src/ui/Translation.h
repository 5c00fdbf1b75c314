#pragma once

class QCoreApplication;
class QTranslator;

namespace dorva::ui {

// Qt's own texts in Indonesian: the buttons of the message boxes, the child windows' system
// menu, the text boxes' context menu, the PDF save and print dialogs. The translation is
// built into the program; a copy beside it is used only should the built-in one be missing.
// Returns the translator installed, or null when none was found.
QTranslator* installQtTranslation(QCoreApplication* app);

} // namespace dorva::ui
