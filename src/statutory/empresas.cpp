/*
 * Prepares the company list of a run and the access to a company's tables. PastaEmpresa turns the
 * folder of a grid row into a path, and TabelasEmpresa moves its set of tables there with aponta,
 * which has to come before they are opened.
 */
#include "empresas.h"

#include "shell/globais.h"

#include <stdexcept>

QString NomeEmpresa(const EmpresaGrade& g) { return QStringLiteral("%1 - %2").arg(g.Codigo).arg(g.Nome); }

std::vector<EmpresaGrade> GradeEmpresas(const std::vector<EmpresaLista>& liberadas, int codigoLogado)
{
    std::vector<EmpresaGrade> r;
    for (const EmpresaLista& e : liberadas)
        if (e.codigo == codigoLogado) r.push_back({e.codigo, e.nome, true, e.diretorio});
    // A second pass keeps the others in their given order; when the logged-in code is not among
    // the allowed ones, no row is ticked.
    for (const EmpresaLista& e : liberadas)
        if (e.codigo != codigoLogado) r.push_back({e.codigo, e.nome, false, e.diretorio});
    return r;
}

std::vector<EmpresaGrade> GradeEmpresasUsuario()
{
    const Globais& g = G();
    return GradeEmpresas(EmpresasLiberadas(g.BaseLogin, g.CodUsuario, g.NivelUsuario), g.CodigoEmpresaLista);
}

// The stored folder must carry no drive: with C:\FOLHA as the current folder, EMP2 becomes
// C:\EMP2.
QString PastaEmpresa(const QString& diretorio) { return G().DiretorioEmpresaAtual.left(3) + diretorio; }

bool PosicionaFilial(plat::Table& filial, const QString& codigo)
{
    if (!filial.active()) filial.open();
    if (filial.indexName() != QString()) filial.setIndexName(QString());
    if (filial.findKey({{QStringLiteral("CODIGO"), codigo}})) return true;
    filial.first();
    return false;
}

TabelasEmpresa::TabelasEmpresa(const QStringList& nomes) : m_nomes(nomes)
{
    for (const QString& n : nomes) {
        auto t = std::make_unique<plat::Table>();
        t->setTableName(n);
        m_tabelas.push_back(std::move(t));
    }
}

void TabelasEmpresa::aponta(const QString& pasta)
{
    for (auto& t : m_tabelas) {
        t->close();
        t->setDatabaseName(pasta);
    }
    m_pasta = pasta;
}

plat::Table& TabelasEmpresa::operator[](const QString& nome)
{
    // Names and tables share positions, as the constructor fills them in the same order, so the
    // index found in one serves the other.
    for (int i = 0; i < m_nomes.size(); ++i)
        if (m_nomes[i].compare(nome, Qt::CaseInsensitive) == 0) return *m_tabelas[size_t(i)];
    throw std::out_of_range("table " + nome.toStdString() + " not listed");
}

void TabelasEmpresa::fechaTodas()
{
    for (auto& t : m_tabelas) t->close();
}
