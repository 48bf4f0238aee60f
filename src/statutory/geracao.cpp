#include "geracao.h"

#include "platform/messages.h"
#include "platform/winpath.h"

#include <QRegularExpression>

bool PodeRegravar(const QString& caminho)
{
    return !plat::fileExists(caminho) ||
           plat::msgBox(plat::MsgKind::Confirmation, QStringLiteral("ARQUIVO ") + caminho + QStringLiteral(" Ja existe. Regravar ? "),
                        plat::BtnOk | plat::BtnCancel, QStringLiteral("Regravar")) == plat::BtnOk;
}

std::optional<QDate> DataDigitada(const QString& texto)
{
    const QString t = texto.trimmed();
    static const QRegularExpression mascara(QStringLiteral("^[ /_]*$"));
    if (mascara.match(t).hasMatch()) return QDate();
    static const QRegularExpression forma(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    const auto m = forma.match(t);
    const QDate d = m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
    if (!d.isValid()) return std::nullopt;
    return d;
}
