/*
 * Tries the built-in resource first and the program's own folder second, and installs the
 * translator only after a successful load; the application owns it.
 */
#include "ui/Translation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace dorva::ui {

QTranslator* installQtTranslation(QCoreApplication* app)
{
    auto* translator = new QTranslator(app);
    if (translator->load(QStringLiteral(":/i18n/dorva_id.qm"))
        || translator->load(QStringLiteral("dorva_id.qm"), QCoreApplication::applicationDirPath())) {
        app->installTranslator(translator);
        return translator;
    }
    delete translator;
    return nullptr;
}

} // namespace dorva::ui
