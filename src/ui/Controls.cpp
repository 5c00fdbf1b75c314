#include "ui/Controls.h"

#include "ui/Twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProxyStyle>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <memory>
#include <utility>

namespace dorva::ui {

namespace {

// A list that drops down below the box with a handful of rows, instead of a menu-like popup
// that lines up the chosen item: the menu kind measures every item before it opens, which
// at a hundred thousand goods codes takes the better part of a second.
class DropDownListStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class PasswordCharStyle final : public QProxyStyle {
public:
    explicit PasswordCharStyle(QChar mask)
        : m_mask(mask)
    {
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_mask;
};

} // namespace

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QWidget* field)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(field);
    return l;
}

QLineEdit* makeTextBox(QWidget* parent, const char* name, bool locked)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setReadOnly(locked);
    if (locked)
        showFromStart(t);
    return t;
}

void setPasswordChar(QLineEdit* box, QChar mask)
{
    auto* style = new PasswordCharStyle(mask);
    style->setParent(box);
    box->setStyle(style);
}

void showFromStart(QLineEdit* box)
{
    // Writing a text puts the cursor after its last character, and the box scrolls there.
    // What the user types keeps its cursor where the typing is: Qt tells an edit by the user
    // (textEdited) just before the change itself (textChanged).
    auto typed = std::make_shared<bool>(false);
    QObject::connect(box, &QLineEdit::textEdited, box, [typed] { *typed = true; });
    QObject::connect(box, &QLineEdit::textChanged, box, [box, typed] {
        if (!std::exchange(*typed, false))
            box->setCursorPosition(0);
    });
}

QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace dorva::ui

namespace dorva::ui {

QComboBox* makeCodePicker(QWidget* parent, const char* name, int shownCharacters)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(false); // pick only
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(shownCharacters);
    if (auto* list = qobject_cast<QListView*>(combo->view()))
        list->setUniformItemSizes(true);
    auto* listStyle = new DropDownListStyle;
    listStyle->setParent(combo);
    combo->setStyle(listStyle);
    return combo;
}

void fitColumns(QTableWidget* grid, int stretchColumn, const QList<int>& leastTwips)
{
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (c == stretchColumn) {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
            continue;
        }
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        grid->setColumnWidth(c, std::max(header->sectionSizeHint(c), twips(leastTwips.value(c))));
    }
}

} // namespace dorva::ui
