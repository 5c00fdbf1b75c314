#include "reports/MustacheText.h"

#include "common/Terbilang.h"

#include <QRegularExpression>

namespace dorva::reports {

namespace {
constexpr char16_t kOpen = 0xE000, kClose = 0xE001;
} // namespace

void plainTextMustache()
{
    static const bool once = [] {
        mstch::config::escape = [](const std::string& s) { return s; };
        return true;
    }();
    (void)once;
}

mstch::node terbilangSection()
{
    return mstch::lambda{[](const std::string& inside) -> mstch::node {
        return (QString(QChar(kOpen)) + QString::fromStdString(inside) + QChar(kClose)).toStdString();
    }};
}

QString sayMarkedAmounts(const QString& rendered, const ReportTemplate& t)
{
    if (!rendered.contains(QChar(kOpen)))
        return rendered;
    // Innermost first, so a section inside another is said before the outer one is read. Made
    // afresh each time: pages may be laid out on several threads at once.
    const QRegularExpression marked(QStringLiteral("\\x{E000}([^\\x{E000}\\x{E001}]*)\\x{E001}"));
    const QRegularExpression privateMarks(QStringLiteral("[\\x{E002}-\\x{E00F}]"));
    QString text = rendered;
    for (auto m = marked.match(text); m.hasMatch(); m = marked.match(text)) {
        const QString inside = m.captured(1);
        QString amount = inside;
        amount.remove(privateMarks);
        QString plain;
        QString words;
        if (t.money.read(amount, &plain) || t.numbers.read(amount, &plain))
            words = TerbilangOfDigits(plain);
        text.replace(m.capturedStart(), m.capturedLength(), words.isEmpty() ? inside : words);
    }
    text.remove(QChar(kOpen));
    text.remove(QChar(kClose));
    return text;
}

} // namespace dorva::reports
