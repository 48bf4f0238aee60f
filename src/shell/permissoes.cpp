/*
 * Answers whether a user holds a named permission, from two lists read from the login database and
 * kept in process-wide variables. TemPermissao fills whichever list is missing or empty, looks the
 * name up in the rights and its description in the catalogue, and may show a message. The lists do
 * not record whose rights they hold, so the branch and user arguments count only when the rights
 * are loaded; DescartaCachePermissoes has to run before another user or branch is checked.
 */
#include "permissoes.h"

#include "data/db.h"
#include "globais.h"
#include "platform/messages.h"

#include <vector>

namespace {

// One right of one group. The initialisers in carregaDireitos follow this field order, and
// TemPermissao matches on nome, not on permissao.
struct Direito {
    QString codGrupo, permissao, descricao, nome;
};
struct Catalogo {
    QString nome, descricao;
};

// Kept for the process until the next confirmed login.
bool g_direitosCarregados = false;
std::vector<Direito> g_direitos;
bool g_catalogoCarregado = false;
std::vector<Catalogo> g_catalogo;

void carregaDireitos(const QString& baseLogin, const QString& codFilial, const QString& codUsuario)
{
    // The branch code arrives as text while the query takes a number: "0001" becomes 1, and an
    // empty or non-numeric code throws before any query is made.
    bool ok = false;
    const qint64 filial = codFilial.trimmed().toLongLong(&ok);
    if (!ok) throw plat::DbError(QStringLiteral("Código de filial inválido: ") + codFilial);
    plat::Query q(baseLogin);
    q.setSql(QStringLiteral(
        "SELECT Gruposporusuario.CodFilGrupo, Permissoesporgrupo.CodGrupoUsuario, Gruposusuarios.DescGrupo, "
        "Gruposporusuario.CodUsuario, Permissoesporgrupo.Permissao, Permissoesporgrupo.NomePermissao, "
        "Permissoesporgrupo.DescPermissao "
        "FROM \"GruposPorUsuario.DB\" Gruposporusuario, \"PermissoesPorGrupo.DB\" Permissoesporgrupo, "
        "\"GruposUsuarios.db\" Gruposusuarios "
        "WHERE Permissoesporgrupo.CodGrupoUsuario = Gruposporusuario.CodGrupo "
        "AND Gruposusuarios.CodigoGrupo = Gruposporusuario.CodGrupo "
        "AND Gruposusuarios.Ativo = 'S' "
        "AND Gruposporusuario.CodFilGrupo = :filial "
        "AND Gruposporusuario.CodUsuario = :usuario"));
    q.setParam(QStringLiteral("filial"), filial);
    q.setParam(QStringLiteral("usuario"), codUsuario);
    q.open();
    // Rows are gathered aside and moved in only after the whole read, so an exception halfway
    // leaves the old list and flag as they were.
    std::vector<Direito> lidos;
    for (q.first(); !q.eof(); q.next())
        lidos.push_back({q.fieldByName(QStringLiteral("CodGrupoUsuario")).asString(),
                         q.fieldByName(QStringLiteral("Permissao")).asString(),
                         q.fieldByName(QStringLiteral("DescPermissao")).asString(),
                         q.fieldByName(QStringLiteral("NomePermissao")).asString()});
    g_direitos = std::move(lidos);
    g_direitosCarregados = true;
}

void carregaCatalogo(const QString& baseLogin)
{
    plat::Query q(baseLogin);
    q.setSql(QStringLiteral("Select NomePermissao, DescPermissao from permissoes"));
    q.open();
    std::vector<Catalogo> lidos;
    for (q.first(); !q.eof(); q.next())
        lidos.push_back({q.fieldByName(QStringLiteral("NomePermissao")).asString(),
                         q.fieldByName(QStringLiteral("DescPermissao")).asString()});
    g_catalogo = std::move(lidos);
    g_catalogoCarregado = true;
}

// "000002 - ANA" for the logged-in user; the code alone for another.
QString quem(const QString& codUsuario)
{
    const QString nome = G().CodUsuario == codUsuario ? G().NomeUsuario.trimmed() : QString();
    return nome.isEmpty() ? codUsuario : codUsuario + QStringLiteral(" - ") + nome;
}

// The permission's line of the catalogue; none when the catalogue does not describe it.
QString linhaNome(const char* rotulo, const QString& descricao)
{
    return descricao.trimmed().isEmpty() ? QString() : QString::fromUtf8(rotulo) + descricao;
}

} // namespace

// Checks nothing itself: the caller has already decided on the refusal. A blank descricao drops
// its line from the text.
void MostraAcessoNegado(const QString& codUsuario, const QString& descricao, const QString& permissao)
{
    plat::msgBox(plat::MsgKind::Warning,
                 QString::fromUtf8("O usuário ") + quem(codUsuario) +
                     QString::fromUtf8(" não possui permissão de acesso para esta função! \r\n") +
                     linhaNome("\r\nNome Permissão : ", descricao) + "\r\nNome Interno   : " + permissao +
                     QString::fromUtf8("\r\n\r\nEntre em contato com o administrador de sistema para que "
                                       "atribua esta permissão ao seu grupo de usuários!"));
}

void DescartaCachePermissoes()
{
    g_direitos.clear();
    g_direitosCarregados = false;
    g_catalogo.clear();
    g_catalogoCarregado = false;
}

bool TemPermissao(const QString& baseLogin, const QString& codFilial, const QString& codUsuario,
                  const QString& permissao, const QString& nivelUsuario, bool mostraMensagem)
{
    try {
        // A cache that loaded no row is loaded again, as an empty cache is.
        if (!g_direitosCarregados || g_direitos.empty()) carregaDireitos(baseLogin, codFilial, codUsuario);
        if (!g_catalogoCarregado || g_catalogo.empty()) carregaCatalogo(baseLogin);

        // Level SUP holds every name without a matching row. For other levels the name must match
        // exactly, case included; the same right coming from two groups does no harm, as the first
        // match ends the search.
        bool tem = nivelUsuario == QLatin1String("SUP");
        for (const Direito& d : g_direitos)
            if (d.nome == permissao) { tem = true; break; }
        QString descricao;
        for (const Catalogo& c : g_catalogo)
            if (c.nome == permissao) { descricao = c.descricao; break; }

        if (mostraMensagem) {
            // Names starting with "Bloqueia(o)" work the other way round: holding one is what gets
            // announced, and lacking one stays silent. The returned value is still plain
            // possession, so for these names the caller must read true as blocked.
            const bool bloqueio = permissao.left(11) == QLatin1String("Bloqueia(o)");
            if (bloqueio && tem) {
                plat::msgBox(plat::MsgKind::Warning,
                             QString::fromUtf8("O usuário ") + quem(codUsuario) +
                                 QString::fromUtf8(" possui BLOQUEIO de acesso para esta função! \r\n") +
                                 linhaNome("\r\nNome Bloqueio : ", descricao) + "\r\nNome Interno   : " + permissao +
                                 "\r\n\r\nEntre em contato com o administrador de sistema!");
            } else if (!bloqueio && !tem) {
                MostraAcessoNegado(codUsuario, descricao, permissao);
            }
        }
        return tem;
    } catch (const std::exception& e) {
        // A failed read shows its message even when mostraMensagem is false, and answers false,
        // for level SUP too.
        plat::showMessage(QString::fromUtf8("Erro na leitura de permissão : ") + permissao +
                          QStringLiteral(" ERRO : ") + QString::fromUtf8(e.what()));
        return false;
    }
}
