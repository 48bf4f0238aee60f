#pragma once
// Report files made by hand as the page engine writes them: each page starts with the
// compressed-print prefix, a standard header, the column titles on line 5 and the rows
// from line 7; every line is padded to the width and ends with CR LF.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct ReportText {
    QString sistema = QStringLiteral("FOLHA DE PAGAMENTO");
    QString filial = QStringLiteral("MATRIZ");
    QString titulo = QStringLiteral("Relação de Bancos");
    QString titulos = QStringLiteral("CODIGO    NOME");
    int largura = 100;
    int linhasPorPagina = 90;
    std::vector<QStringList> paginas; // the rows of each page
    QByteArray bytes() const;
};

// Writes the bytes to the Windows path under the test prefix.
void gravaRelatorio(const QString& arquivoWin, const QByteArray& bytes);
