/*
 * Turns a combo box into a code box with two separate sources. Its drop-down list reads the data
 * source through a model, while typing fills a small string list with codes looked up by their
 * beginning, which the completer then shows. The data source is only pointed to, so it must
 * outlive the typing.
 */
#include "reports/CodePicker.h"

#include "common/Conversions.h"
#include "records/DataSource.h"
#include "records/DataSourceListModel.h"
#include "ui/RecordWindowView.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>

namespace dorva::reports {

CodePicker::CodePicker(QComboBox* box, DataSource* codes)
    : QObject(box)
    , m_box(box)
    , m_codes(codes)
    , m_suggestions(new QStringListModel(this))
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* list = new QListView(box);
    list->setUniformItemSizes(true);
    box->setView(list);
    box->setModel(new DataSourceListModel(codes, 0, box));
    ui::followRecordWindow(box);
    auto* completer = new QCompleter(m_suggestions, box);
    // Unfiltered, since suggest has already chosen the codes: the completer's own matching minds
    // capitals by default and would drop J-001 for "j-0".
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    if (auto* popup = qobject_cast<QListView*>(completer->popup()))
        popup->setUniformItemSizes(true);
    box->setCompleter(completer);
    // textEdited comes only from the user's typing, so text set by the program opens no
    // suggestions.
    connect(box->lineEdit(), &QLineEdit::textEdited, this, &CodePicker::suggest);
}

void CodePicker::suggest(const QString& typed)
{
    constexpr int Shown = 20;
    QStringList codes;
    if (!typed.isEmpty()) {
        // Codes are written in capitals: "j-0" finds J-001 too.
        codes = m_codes->textsStartingWith(0, typed, Shown);
        const QString upper = UpperText(typed);
        // Text already in capitals needs no second lookup. Otherwise the codes matching as typed
        // come first: with 15 of those, at most 5 new ones are added to reach 20.
        if (upper != typed)
            for (const QString& c : m_codes->textsStartingWith(0, upper, Shown))
                if (codes.size() < Shown && !codes.contains(c))
                    codes << c;
    }
    m_suggestions->setStringList(codes);
    if (auto* completer = m_box->completer()) {
        if (codes.isEmpty())
            completer->popup()->hide();
        else
            completer->complete();
    }
}

} // namespace dorva::reports
