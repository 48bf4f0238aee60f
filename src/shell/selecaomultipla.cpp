/*
 * Runs the picker's list query and keeps the chosen records apart from the listed ones. prepara
 * must come first, since it stores the parameters the other methods use and fills m_lista.
 * pesquisa rebuilds the query from the same pieces and replaces m_lista, while m_sel holds copies
 * and so outlives each search. Records move from m_lista to m_sel up to the maximum and without
 * repeated keys. resultado writes their keys as a quoted text in the form CodigosDoTexto reads
 * back.
 */
#include "selecaomultipla.h"

#include "platform/encoding.h"
#include "platform/messages.h"
#include "schema/codigos.h"

#include <algorithm>
#include <limits>

namespace {
// abreLista reads the fields by these names, so a list query has to give its columns these
// aliases.
const QString CampoCodigo = QStringLiteral("Codigo");
const QString CampoDescricao = QStringLiteral("Descricao");
} // namespace

void SelecaoMultipla::prepara(const ParametrosSelecao& p, const QString& preselecao)
{
    m_p = p;
    m_qlista.close();
    m_qlista.setDatabaseName(m_p.baseDados);
    // The pieces are joined by line breaks, so they stay apart even without blanks at their ends,
    // and an empty condition only leaves an empty line.
    abreLista(QStringList({m_p.sql, m_p.condicao, m_p.ordem}).join(QLatin1Char('\n')), {});
    m_sel.clear();
    for (const QString& codigo : CodigosDoTexto(preselecao, m_p.aspas)) {
        // The preselected text is matched with the Codigo column through schema::mesmoCodigo, not
        // with chave. A code that is not in the list is left out without a message.
        const auto it =
            std::find_if(m_lista.begin(), m_lista.end(), [&](const Registro& r) { return schema::mesmoCodigo(codigo, r.codigo); });
        if (it != m_lista.end()) adiciona(int(it - m_lista.begin()));
    }
}

void SelecaoMultipla::abreLista(const QString& texto, const std::vector<std::pair<QString, QVariant>>& params)
{
    m_qlista.close();
    m_lista.clear();
    m_qlista.clearParams();
    for (const auto& [nome, valor] : params) m_qlista.setParam(nome, valor);
    m_qlista.setSql(texto);
    try {
        m_qlista.open();
        // The rows are gathered in a local list and moved over at the end, so an error halfway
        // leaves m_lista empty, not half filled.
        std::vector<Registro> lista;
        for (m_qlista.first(); !m_qlista.eof(); m_qlista.next())
            lista.push_back({m_qlista.fieldByName(CampoCodigo).displayText(),
                             m_qlista.fieldByName(CampoDescricao).displayText(),
                             m_qlista.fieldByName(m_p.campoChave).displayText()});
        m_lista = std::move(lista);
        // Set only after a successful read. After a refused query the earlier fields remain, and
        // pesquisa can still tell an integer column.
        m_campos = m_qlista.fieldDefs();
    } catch (...) {
        // The query is closed before the error goes on: prepara lets it through to its caller,
        // pesquisa shows a plat::DbError.
        m_qlista.close();
        throw;
    }
}

bool SelecaoMultipla::pesquisa(const QString& campo, bool iniciando, const QString& texto)
{
    QStringList linhas{m_p.sql, m_p.condicao};
    std::vector<std::pair<QString, QVariant>> params;
    if (!campo.isEmpty() && !texto.isEmpty()) {
        // The list field of that name decides the comparison: "=" on a 32-bit integer.
        const auto f = std::find_if(m_campos.begin(), m_campos.end(), [&](const plat::FieldDef& d) {
            return d.name.compare(campo, Qt::CaseInsensitive) == 0;
        });
        // The type is looked up under the list's alias, but the condition must name the table's
        // own column, because a WHERE clause cannot refer to a SELECT alias.
        const bool inteiro = f != m_campos.end() && f->type == plat::FieldType::Long;
        // The name is compared exactly here; anything but "Codigo" searches the description
        // column.
        const QString coluna = campo == CampoCodigo ? m_p.campoCodigo : m_p.campoDescricao;
        // The search joins a condition already given with "and"; otherwise it has to open the
        // WHERE clause itself.
        const QString inicio = m_p.condicao.trimmed().isEmpty() ? QStringLiteral(" Where ") : QStringLiteral(" and ");
        if (inteiro) {
            bool ok = false;
            const qlonglong v = texto.trimmed().toLongLong(&ok);
            // The number is parsed as 64 bits and then held to the column's 32: "12a" fails to
            // parse, 3000000000 parses but is out of range, and both get the warning.
            if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) {
                plat::showWarning(QStringLiteral("Informe um número inteiro para pesquisar em %1.").arg(campo));
                return false;
            }
            linhas << inicio + coluna + QStringLiteral(" = :valor");
            params.emplace_back(QStringLiteral("valor"), v);
        } else {
            // "JOSE" finds "JOSÉ": accents are left out on both sides, as letter case is.
            const QString up = plat::withoutAccents(texto).toUpper();
            linhas << inicio + QStringLiteral("UPPER(UNACCENT(") + coluna + QStringLiteral(")) like (:padrao)");
            // "silva" becomes "SILVA%" when iniciando is set and "%SILVA%" otherwise. The integer
            // branch ignores iniciando.
            params.emplace_back(QStringLiteral("padrao"), iniciando ? up + u'%' : u'%' + up + u'%');
        }
    }
    linhas << m_p.ordem;
    try {
        abreLista(linhas.join(QLatin1Char('\n')), params);
    } catch (const plat::DbError& e) {
        plat::showError(e.text());
    }
    // Also true after a refused query, because abreLista has already emptied the list and the
    // caller has to redraw it.
    return true;
}

// Only the stored clause changes; the list on screen keeps its order until the next pesquisa.
void SelecaoMultipla::ordena(const QString& coluna) { m_p.ordem = QStringLiteral("Order by ") + coluna; }

bool SelecaoMultipla::selecionado(const QString& chave) const
{
    return std::any_of(m_sel.begin(), m_sel.end(), [&](const Registro& r) { return r.chave == chave; });
}

bool SelecaoMultipla::avisaCheia() const
{
    // With a maximo of 0 or less the selection counts as full from the start.
    if (!cheia()) return false;
    plat::showMessage(QStringLiteral("O numero máximo de registros possiveis de selecionar já foi ultrapassado!"));
    return true;
}

SelecaoMultipla::Adicao SelecaoMultipla::adiciona(int linha)
{
    // Fullness is tested first, so with a full selection even a row already chosen or out of range
    // gives the message and Cheia.
    if (avisaCheia()) return Adicao::Cheia;
    if (linha < 0 || linha >= int(m_lista.size())) return Adicao::Nenhum;
    if (selecionado(m_lista[size_t(linha)].chave)) return Adicao::JaSelecionado;
    m_sel.push_back(m_lista[size_t(linha)]);
    return Adicao::Adicionado;
}

void SelecaoMultipla::adicionaLinhas(std::vector<int> linhas)
{
    // Sorted so that the records are added in list order, whatever order the rows were marked in.
    // Stopping at the first Cheia shows the message once, not once per remaining row.
    std::sort(linhas.begin(), linhas.end());
    for (int l : linhas)
        if (adiciona(l) == Adicao::Cheia) break;
}

void SelecaoMultipla::adicionaLista()
{
    for (const Registro& r : m_lista) {
        // Unlike adiciona, this skips chosen records before testing for fullness: if the three
        // listed records are already the three allowed, no message appears.
        if (selecionado(r.chave)) continue;
        if (avisaCheia()) break;
        m_sel.push_back(r);
    }
}

void SelecaoMultipla::remove(int indice)
{
    // An index outside the selection, such as -1 for no current row, is ignored.
    if (indice >= 0 && indice < int(m_sel.size())) m_sel.erase(m_sel.begin() + indice);
}

QString SelecaoMultipla::resultado() const
{
    QStringList chaves;
    for (const Registro& r : m_sel) chaves << r.chave;
    return TextoSelecao(chaves, m_p.aspas);
}

QString TextoSelecao(const QStringList& codigos, const QString& aspas)
{
    QStringList partes;
    for (QString c : codigos) {
        // Doubling keeps a quote inside a code from ending it early: O'Neil becomes 'O''Neil'.
        // CodigosDoTexto undoes this.
        if (!aspas.isEmpty()) c.replace(aspas, aspas + aspas);
        partes << aspas + c + aspas;
    }
    return partes.join(QLatin1Char(','));
}

// Reads the text from left to right, one piece per turn. 'A,B','O''Neil' gives the two codes A,B
// and O'Neil, since a comma between quotes does not cut.
QStringList CodigosDoTexto(const QString& texto, const QString& aspas)
{
    QStringList codigos;
    const QStringView t(texto);
    const int n = int(t.size());
    const int a = int(aspas.size());
    int i = 0;
    while (i < n) {
        if (a > 0 && t.mid(i).startsWith(aspas)) {
            // A piece between quotes, a doubled quote standing for one.
            QString codigo;
            int j = i + a;
            bool fechada = false;
            while (j < n) {
                if (t.mid(j).startsWith(aspas)) {
                    // Two quotes in a row stand for one character of the code, so both are passed
                    // over and the piece goes on; a single one closes it.
                    if (t.mid(j + a).startsWith(aspas)) {
                        codigo += aspas;
                        j += 2 * a;
                        continue;
                    }
                    fechada = true;
                    j += a;
                    break;
                }
                codigo += t[j++];
            }
            // A quoted piece counts only if a comma or the text's end follows its closing quote.
            // Otherwise i has not moved and the plain cut below reads the piece again: 'A'B,C
            // gives AB and C.
            if (fechada && (j == n || t[j] == u',')) {
                if (!codigo.isEmpty()) codigos << codigo;
                // Steps over the comma; at the text's end it goes past n and ends the loop.
                i = j + 1;
                continue;
            }
        }
        int k = int(texto.indexOf(u',', i));
        if (k < 0) k = n;
        QString peca = texto.mid(i, k - i);
        // Apostrophes are removed here whatever aspas is, so a piece with an unclosed quote still
        // gives its code.
        peca.remove(QLatin1Char('\''));
        if (!peca.isEmpty()) codigos << peca;
        i = k + 1;
    }
    return codigos;
}

// The query gives the aliases the list reads, and the two names after it are the table's own
// columns, which pesquisa needs for its condition. The lookups below are built the same way.
ConsultaSelecao ConsultaCargos()
{
    return {QStringLiteral(" SELECT COD_CARGOS as Codigo, NOME_CARGO as Descricao FROM Cargos.db "),
            QStringLiteral("COD_CARGOS"), QStringLiteral("NOME_CARGO")};
}

ConsultaSelecao ConsultaSindicatos()
{
    return {QStringLiteral(" SELECT COD_SIND as Codigo, NOME_SIND as Descricao FROM SINDICAT.db "),
            QStringLiteral("COD_SIND"), QStringLiteral("NOME_SIND")};
}

ConsultaSelecao ConsultaTomadores()
{
    return {QStringLiteral(" SELECT COD_TOMAD as Codigo, NOME as Descricao FROM Tomador.db "),
            QStringLiteral("COD_TOMAD"), QStringLiteral("NOME")};
}

ConsultaSelecao ConsultaHistoricos()
{
    return {QStringLiteral(" SELECT HCODIGO as Codigo, HNOME as Descricao FROM HISTFP.db "), QStringLiteral("HCODIGO"),
            QStringLiteral("HNOME")};
}

ConsultaSelecao ConsultaFuncionarios()
{
    return {QStringLiteral(" SELECT CODFUN as Codigo, NOME as Descricao FROM \"CADFUN.DB\" CADFUN "),
            QStringLiteral("CODFUN"), QStringLiteral("NOME")};
}

// Reads the same table and columns as ConsultaHistoricos, with the table's file name in quotes and
// an alias after it.
ConsultaSelecao ConsultaHistoricosEventos()
{
    return {QStringLiteral(" SELECT HCODIGO as Codigo, HNOME as Descricao FROM \"HISTFP.DB\" HISTFP "),
            QStringLiteral("HCODIGO"), QStringLiteral("HNOME")};
}
