/*
 * Reads the supplier's CNPJ from the ini file and checks its shape only: fourteen digits, with no
 * check-digit calculation.
 */
#include "fornecedor.h"

#include "platform/ini.h"
#include "shell/configsistema.h"

#include <QRegularExpression>

QString CnpjFornecedor()
{
    return plat::IniFile(ArquivoParamFolha()).readString(QStringLiteral("Tovian"), QStringLiteral("CnpjFornecedor")).trimmed();
}

bool CnpjFornecedorValido(const QString& cnpj)
{
    static const QRegularExpression catorze(QStringLiteral("^[0-9]{14}$"));
    return catorze.match(cnpj).hasMatch();
}
