/*
 * Thin wrappers over the platform layer for INI keys, user and host, plus text helpers that return
 * new strings and leave their arguments unchanged.
 */
#include "funcoes.h"

#include "platform/ini.h"
#include "platform/sysinfo.h"

QString LeIni(const QString& arquivo, const QString& secao, const QString& chave)
{
    return plat::IniFile(arquivo).readString(secao, chave);
}

void GravaIni(const QString& valor, const QString& secao, const QString& chave,
              const QString& pasta, const QString& arquivo)
{
    plat::IniFile(pasta + arquivo).writeString(secao, chave, valor);
}

QString SoNumeros(const QString& texto)
{
    QString r;
    // Compares with ASCII digits, so digits of other scripts are dropped too.
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r.append(c);
    return r;
}

// "7" to size 3 with '0' gives "007"; a longer text is returned uncut.
QString CompletaEsquerda(const QString& texto, int tamanho, QChar caracter)
{
    QString r = texto;
    if (r.size() < tamanho) r.prepend(QString(tamanho - r.size(), caracter));
    return r;
}

QString CompletaDireita(const QString& texto, int tamanho, QChar caracter)
{
    QString r = texto;
    if (r.size() < tamanho) r.append(QString(tamanho - r.size(), caracter));
    return r;
}

QString FormataCpfCnpj(const QString& t)
{
    // Copy(t, i, n) of the 1-based text: pieces past the end are empty.
    auto c = [&t](int i, int n) { return t.mid(i - 1, n); };
    if (t.size() == 14)
        return c(1, 2) + '.' + c(3, 3) + '.' + c(6, 3) + '/' + c(9, 4) + '-' + c(13, 2);
    // Any length other than 14 takes this shape: "12345678901" gives "123.456.789-01", and an
    // empty text gives "..-".
    return c(1, 3) + '.' + c(4, 3) + '.' + c(7, 3) + '-' + c(10, 2);
}

QString AnoMesData(const QDate& data)
{
    const QDate d = data.isValid() ? data : DataZero();
    const QString s = d.toString(QStringLiteral("dd/MM/yyyy"));
    // Cuts by position: "05/03/2024" gives "202403", an invalid date "189912".
    return s.mid(6, 4) + s.mid(3, 2);
}

QString ObtemUsuarioWindows() { return plat::currentUserName(); }
QString ObtemIp() { return plat::hostIpv4(); }
