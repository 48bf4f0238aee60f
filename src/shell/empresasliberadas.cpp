/*
 * Reads the permitted company codes from one table, then fetches the matching companies with a
 * second query, in a single call that keeps no state. For the level "SUP" the first read is
 * skipped and the query carries no code filter.
 */
#include "empresasliberadas.h"

#include "data/db.h"
#include "platform/winpath.h"

#include <QStringList>

std::vector<EmpresaLista> EmpresasLiberadas(const QString& baseLogin, const QString& codUsuario,
                                            const QString& nivel)
{
    const bool sup = nivel == QLatin1String("SUP");
    QList<qint64> liberadas;
    if (!sup) {
        plat::Table usu(baseLogin, QStringLiteral("UsuariosPorEmpresa.DB"));
        usu.open();
        usu.setRange({{QStringLiteral("Usuario"), codUsuario}}, {{QStringLiteral("Usuario"), codUsuario}});
        for (usu.first(); !usu.eof(); usu.next())
            liberadas << usu.fieldByName(QStringLiteral("Empresa")).asInteger();
        // Leaves before the query is built, because an empty list would give "IN ()", which is not
        // valid SQL.
        if (liberadas.isEmpty()) return {};
    }

    plat::Query q(plat::installDir());
    QString sql = QStringLiteral(" SELECT Codigo, Nome, Diretorio FROM Empresafolha where diretorio is not null ");
    if (!sup) {
        // One bound parameter per code.
        QStringList marcas;
        // Codes 7 and 12 bind as e0 = 7 and e1 = 12, and the text gains "Codigo IN (:e0,:e1)".
        for (int i = 0; i < liberadas.size(); ++i) {
            const QString nome = QStringLiteral("e%1").arg(i);
            marcas << QLatin1Char(':') + nome;
            q.setParam(nome, liberadas[i]);
        }
        sql += QStringLiteral("\n and Codigo IN (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    q.setSql(sql);
    q.open();
    std::vector<EmpresaLista> r;
    for (q.first(); !q.eof(); q.next())
        r.push_back({int(q.fieldByName(QStringLiteral("Codigo")).asInteger()), q.fieldByName(QStringLiteral("Nome")).asString(),
                     q.fieldByName(QStringLiteral("Diretorio")).asString()});
    return r;
}
