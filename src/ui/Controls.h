#pragma once

#include <QList>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace dorva::ui {

// The controls of a window, each named as the window's layout names it.

// A button that Enter and Esc leave alone: no window has a default or cancel button.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption);
// A label that names its field for a screen reader and for its shortcut.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QWidget* field);
// A text box; a locked one takes no typing but still shows what the program writes, from
// the start of the text.
QLineEdit* makeTextBox(QWidget* parent, const char* name, bool locked = false);
// Masks what is typed into the box with this character, whatever the desktop's style would use.
void setPasswordChar(QLineEdit* box, QChar mask);
// What the program writes into a box is shown from its start: a long goods name shows
// "Beras Pandan ..." rather than its last letters. Typing is left alone.
void showFromStart(QLineEdit* box);
QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption);
// A pick-only list of codes that may hold every goods code of the shop: it drops down below
// the box and never measures its items, so a hundred thousand codes open as fast as ten.
QComboBox* makeCodePicker(QWidget* parent, const char* name, int shownCharacters);

// A grid whose names column takes the room left: every other column as wide as its heading,
// and at least the twips given for it (a code, a barcode of 13 digits).
void fitColumns(QTableWidget* grid, int stretchColumn, const QList<int>& leastTwips = {});

} // namespace dorva::ui
