#pragma once

#include <QObject>

class QComboBox;
class QStringListModel;

namespace dorva {
class DataSource;
}

namespace dorva::reports {

// The code box of a report window that prints one entry (a sale, a purchase): pick a code
// from the list or type one. The list reads the codes of the data source as it shows them;
// what is typed is completed from the codes that begin with it, looked up in the file rather
// than in a million list entries. Neither is measured item by item.
class CodePicker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodePicker)

public:
    CodePicker(QComboBox* box, DataSource* codes);

private:
    void suggest(const QString& typed);

    QComboBox* m_box;
    DataSource* m_codes;
    QStringListModel* m_suggestions;
};

} // namespace dorva::reports
