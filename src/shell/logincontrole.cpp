/*
 * Takes a login through dependent steps: a matching password lists the companies open to the user,
 * picking a company points the alias "Folha" at its folder and reads its branches, and Confirma
 * checks everything again before writing the session to G(). The visibility and confirmation flags
 * and m_foco tell the view what to offer next. The alias and the company folders in G() already
 * change when a company is picked, so the constructor saves their earlier values and Abandona can
 * put them back. The last confirmed choice is kept in an ini file and offered at the next login.
 */
#include "logincontrole.h"

#include "dmfolhageral.h"
#include "shell/arquivosini.h"
#include "shell/estacao.h"
#include "globais.h"
#include "permissoes.h"
#include "data/db.h"
#include "platform/messages.h"
#include "platform/winpath.h"

#include <algorithm>
#include <memory>

namespace {

// Confirma and LimpaUltimoLogin write under these names and FormShow reads them, so a change here
// loses the logins remembered so far.
const QString kSecaoBase = QStringLiteral("BaseDadosUltLogin");
const QString kSecaoUsuario = QStringLiteral("UsuarioUltLogin");
const QString kNomeArquivoUltimo = QStringLiteral("LoginFolha.ini");

// Reopens a data set that re-pointing the alias closed.
void garanteAberta(plat::DataSet& ds)
{
    if (!ds.active()) ds.open();
}

// Returns a pointer into the list itself, or null without a match. It is valid only until the list
// is refilled, which is why the choices are stored as keys and looked up again.
template <class V, class K, class F>
auto procura(const V& lista, const K& chave, F campo) -> decltype(&*lista.begin())
{
    auto it = std::find_if(lista.begin(), lista.end(), [&](const auto& e) { return campo(e) == chave; });
    return it == lista.end() ? nullptr : &*it;
}

} // namespace

QString MontaCaptionSessao(const QString& versao, const QString& nomeUsuario, const QString& usuarioWindows,
                           const QString& ip)
{
    return QStringLiteral("Tovian Informática - Sistema de Folha de Pagamento: Versão: ") + versao
           + QStringLiteral(" Usuário: ") + nomeUsuario + QStringLiteral(" logado com ") + usuarioWindows
           + QStringLiteral(" em IP ") + ip;
}

QString ArquivoUltimoLogin() { return plat::programDir() + kNomeArquivoUltimo; }

void LimpaUltimoLogin()
{
    const QString pasta = plat::programDir();
    // With an empty user FormShow preselects nobody, and with an empty company EnterSenha skips
    // its preselection.
    GravaIni(QString(), kSecaoBase, QStringLiteral("Base"), pasta, kNomeArquivoUltimo);
    GravaIni(QString(), kSecaoBase, QStringLiteral("CodFilial"), pasta, kNomeArquivoUltimo);
    GravaIni(QString(), kSecaoUsuario, QStringLiteral("Usuario"), pasta, kNomeArquivoUltimo);
}

LoginControle::LoginControle()
{
    m_tUsuarios.setTableName(QStringLiteral("Usuarios.DB"));
    // "Ativo" is not declared with these four; Confirma asks for its index before reading it.
    for (const char* f : {"Codigo", "Nome", "Senha", "Nivel"})
        m_tUsuarios.declareField(QString::fromLatin1(f), plat::FieldType::Alpha);
    m_tFilial.setTableName(QStringLiteral("Filial.db"));
    const Globais& g = G();
    // Taken before any company choice can move the alias, so these values describe the session in
    // force when the form was created.
    m_aliasAntes = plat::Aliases::path(QStringLiteral("Folha"));
    m_diretorioAntes = g.DiretorioEmpresaAtual;
    m_baseDadosAntes = g.DiretorioBaseDados;
}

LoginControle::~LoginControle() = default;

QString VersaoInstalada()
{
    const QString versao = LeIni(plat::installDir() + QStringLiteral("versao.ini"), QStringLiteral("Folha"),
                                 QStringLiteral("Versao"));
    return versao.isEmpty() ? QStringLiteral("1.0") : versao;
}

void LoginControle::FormCreate()
{
    const QString versao = VersaoInstalada();
    G().VersaoSistema = versao;
    m_textoVersao = QStringLiteral("Versão : ") + versao;

    m_tUsuarios.close();
    m_tUsuarios.setDatabaseName(G().BaseLogin);
    try {
        m_tUsuarios.open();
        listaUsuarios();
    } catch (const plat::DbError& e) {
        // Shown without users: the user can only leave.
        m_usuarios.clear();
        plat::showError(e.text());
    }
}

// Only code and name are held in memory; password and level are read from the table when they are
// needed.
void LoginControle::listaUsuarios()
{
    m_usuarios.clear();
    for (m_tUsuarios.first(); !m_tUsuarios.eof(); m_tUsuarios.next())
        m_usuarios.push_back({m_tUsuarios.fieldByName(QStringLiteral("Codigo")).asString(),
                              m_tUsuarios.fieldByName(QStringLiteral("Nome")).asString()});
}

void LoginControle::FormShow()
{
    OcultarEmpresa();
    m_foco = Foco::CbxUsuario;
    const QString arquivo = ArquivoUltimoLogin();
    if (plat::fileExists(arquivo)) {
        m_ultEmpresa = LeIni(arquivo, kSecaoBase, QStringLiteral("Base"));
        m_ultFilial = LeIni(arquivo, kSecaoBase, QStringLiteral("CodFilial"));
        m_ultUsuario = LeIni(arquivo, kSecaoUsuario, QStringLiteral("Usuario"));
    }
    if (m_ultUsuario.isEmpty()) return;
    // Needs the list filled by FormCreate. A user no longer listed is forgotten, but the
    // remembered company and branch stay and are tried for whoever enters a password.
    if (procura(m_usuarios, m_ultUsuario, [](const Usuario& u) { return u.codigo; }))
        UsuarioEscolhido(m_ultUsuario);
    else
        m_ultUsuario.clear();
}

// Only the flags change: the lists, the chosen company and branch and the re-pointed alias stay as
// they are.
void LoginControle::OcultarEmpresa()
{
    m_empresaVisivel = false;
    m_confirma = false;
    m_filialVisivel = false;
}

const LoginControle::Usuario* LoginControle::usuarioEscolhido() const
{
    return procura(m_usuarios, m_usuario, [](const Usuario& u) { return u.codigo; });
}

const LoginControle::Empresa* LoginControle::empresaEscolhida() const
{
    // Null both when nothing was picked and when the picked code is not in the present list.
    return m_empresa ? procura(m_empresas, *m_empresa, [](const Empresa& e) { return e.codigo; }) : nullptr;
}

void LoginControle::UsuarioEscolhido(const QString& codigo)
{
    // An unknown code changes nothing, so the earlier user stays chosen.
    if (!procura(m_usuarios, codigo, [](const Usuario& u) { return u.codigo; })) return;
    // The companies listed belong to the user who typed the password.
    OcultarEmpresa();
    m_usuario = codigo;
    m_foco = Foco::ESenha;
}

void LoginControle::EnterUsuario() { m_foco = Foco::ESenha; }

// Finds the user's row by Codigo and compares the password; the level read from the same row
// decides the company list with the user's code. A failed check or an empty list returns with the
// company choice hidden by the first line.
void LoginControle::EnterSenha(const QString& senha)
{
    OcultarEmpresa();
    const Usuario* u = usuarioEscolhido();
    bool confere = false;
    QString nivel;
    try {
        garanteAberta(m_tUsuarios);
        // With no user picked there is nothing to compare with.
        if (u && m_tUsuarios.findKey({{QStringLiteral("Codigo"), u->codigo}})) {
            confere = m_tUsuarios.fieldByName(QStringLiteral("Senha")).asString() == senha;
            nivel = m_tUsuarios.fieldByName(QStringLiteral("Nivel")).asString();
        }
    } catch (const plat::DbError& e) {
        plat::showError(e.text());
        return;
    }
    if (!confere) {
        plat::showError(QStringLiteral("Senha digitada não confere..."));
        return;
    }
    try {
        listaEmpresas(nivel);
    } catch (const plat::DbError& e) {
        m_empresas.clear();
        plat::showError(e.text());
        return;
    }
    if (m_empresas.empty()) {
        // u is not null here: confere becomes true only inside the branch that tested it.
        plat::showError(QStringLiteral("Nenhuma empresa liberada para acesso do usuario ") + u->nome);
        return;
    }
    m_empresaVisivel = true;
    m_confirma = false;
    m_foco = Foco::CbxBase;
    if (m_ultEmpresa.isEmpty()) return;
    bool numero = false;
    const int ult = m_ultEmpresa.toInt(&numero);
    // An error in this preselection shows nothing: the code is forgotten, the choice cleared
    // and the alias back where it was.
    const QString aliasAntes = plat::Aliases::path(QStringLiteral("Folha"));
    // These are the values on entry to this step, not the constructor's: a company picked earlier
    // in the same form may already have moved the alias, and only the attempt below is to be
    // undone.
    const QString diretorioAntes = G().DiretorioEmpresaAtual, baseAntes = G().DiretorioBaseDados;
    const bool trocadoAntes = m_aliasTrocado;
    // The order matters: toInt gives 0 for text that is no number, so numero is tested first, and
    // the alias moves only for a company in this user's list. The false argument keeps a branch
    // table error silent.
    if (numero && procura(m_empresas, ult, [](const Empresa& e) { return e.codigo; }) && escolheEmpresa(ult, false)) {
        // A company without branches keeps the confirmation off, as when picked by hand.
        m_confirma = !m_filiais.empty();
    } else {
        // Skipped when the attempt never moved the alias, since setting it closes the open tables.
        if (m_aliasTrocado && plat::Aliases::path(QStringLiteral("Folha")) != aliasAntes) {
            plat::Aliases::setPath(QStringLiteral("Folha"), aliasAntes);
            G().DiretorioEmpresaAtual = diretorioAntes;
            G().DiretorioBaseDados = baseAntes;
            // Without this, Abandona would later treat the undone change as one still to be
            // reversed.
            m_aliasTrocado = trocadoAntes;
        }
        // Forgotten so that the next password entry does not try the same company again.
        m_ultEmpresa.clear();
        m_empresa.reset();
        m_lbase.clear();
        m_filiais.clear();
        m_filial.clear();
        m_filialVisivel = false;
        m_confirma = false;
        m_foco = Foco::CbxBase;
    }
}

void LoginControle::listaEmpresas(const QString& nivel)
{
    const Usuario* u = usuarioEscolhido();
    m_empresas.clear();
    m_empresas = EmpresasLiberadas(G().BaseLogin, u ? u->codigo : QString(), nivel);
    // A company picked earlier survives a new list only if it is listed there too.
    if (m_empresa && !empresaEscolhida()) m_empresa.reset();
}

void LoginControle::EmpresaEscolhida(int codigo) { escolheEmpresa(codigo, true); }

// A code not listed returns false before anything changes. After that the alias has moved even
// when the result is false; EnterSenha undoes this itself, while a choice made by hand leaves it
// moved.
bool LoginControle::escolheEmpresa(int codigo, bool mostraErro)
{
    if (!procura(m_empresas, codigo, [](const Empresa& e) { return e.codigo; })) return false;
    m_empresa = codigo;
    // Has to come before abreFiliais, which opens the branch table in the folder set here.
    SetaDiretorio();
    m_confirma = false;
    if (!abreFiliais(mostraErro)) {
        m_filialVisivel = false;
        return false;
    }
    if (m_filiais.size() > 1) {
        m_filialVisivel = true;
        // With branches "1", "2" and "3", abreFiliais has chosen "1"; a remembered "2" replaces
        // it, while a remembered "7" is forgotten and "1" stays.
        if (!m_ultFilial.isEmpty()) {
            if (procura(m_filiais, m_ultFilial, [](const Filial& f) { return f.codigo; }))
                m_filial = m_ultFilial;
            else
                m_ultFilial.clear();
        }
        // The list shows a branch (the remembered one or the first): that one is chosen.
        m_confirma = !m_filial.isEmpty();
    } else if (m_filiais.size() == 1) {
        // The only branch was already chosen by abreFiliais, so no list is needed and confirmation
        // is open at once.
        m_filialVisivel = false;
        m_confirma = true;
    } else {
        // The table was read, so the result is still true; m_confirma stays false from above.
        m_filialVisivel = false;
        plat::showError(QStringLiteral("Nenhuma filial cadastrada na base selecionada!"));
    }
    return true;
}

bool LoginControle::abreFiliais(bool mostraErro)
{
    m_filiais.clear();
    m_filial.clear();
    try {
        m_tFilial.close();
        m_tFilial.setDatabaseName(G().DiretorioEmpresaAtual);
        m_tFilial.open();
        for (m_tFilial.first(); !m_tFilial.eof(); m_tFilial.next())
            m_filiais.push_back({m_tFilial.fieldByName(QStringLiteral("CODIGO")).asString(),
                                 m_tFilial.fieldByName(QStringLiteral("NOME")).asString()});
    } catch (const plat::DbError& e) {
        // A read that fails midway must not leave a partial list; the closed table also makes
        // Confirma refuse the branch.
        m_tFilial.close();
        m_filiais.clear();
        if (mostraErro) plat::showError(e.text());
        return false;
    }
    // The chosen branch is the first row until another is picked.
    if (!m_filiais.empty()) m_filial = m_filiais.front().codigo;
    return true;
}

void LoginControle::SetaDiretorio()
{
    const Empresa* e = empresaEscolhida();
    if (!e) return;
    // The drive of the alias's current folder ("E:\") followed by the company's folder.
    const QString pasta = plat::Aliases::path(QStringLiteral("Folha")).left(3) + e->diretorio;
    // With the alias at "E:\Emp1\" and a company folder "Emp2\" the result is "E:\Emp2\": the
    // first three characters carry over from one choice to the next, so the alias must start with
    // a drive.
    m_lbase = pasta;
    plat::Aliases::setPath(QStringLiteral("Folha"), pasta);
    m_aliasTrocado = true;
    G().DiretorioEmpresaAtual = pasta;
    G().DiretorioBaseDados = plat::Aliases::path(QStringLiteral("Folha"));
    // Re-pointing closed every data set; the users table is read again by key.
    try {
        // A failure is shown but does not undo the choice; EnterSenha and Confirma try to open the
        // table again.
        garanteAberta(m_tUsuarios);
    } catch (const plat::DbError& err) {
        plat::showError(err.text());
    }
}


void LoginControle::EnterEmpresa()
{
    // Without a company or any branch Enter does nothing, so confirmation is not switched on.
    if (!empresaEscolhida() || m_filiais.empty()) return;
    m_confirma = true;
    m_foco = m_filiais.size() > 1 ? Foco::CbxFilial : Foco::BotaoConfirma;
}

void LoginControle::FilialEscolhida(const QString& codigo)
{
    if (!procura(m_filiais, codigo, [](const Filial& f) { return f.codigo; })) return;
    m_filial = codigo;
    m_confirma = true;
}

void LoginControle::EnterFilial()
{
    if (!m_filialVisivel || m_filial.isEmpty()) return;
    m_confirma = true;
    m_foco = Foco::BotaoConfirma;
}

// Relies on the tables and keys rather than on the flags, and gathers the failures so that one box
// shows them together. The session values, the data module and the ini file are written only when
// none was found. The password arrives again as an argument because EnterSenha did not keep it.
bool LoginControle::Confirma(const QString& senha)
{
    QString erros;
    auto falha = [&](const QString& m) { erros += QLatin1Char('\r') + m; };

    const Usuario* u = usuarioEscolhido();
    // lida separates a table that could not be read from a wrong password, so a read error is not
    // also reported as a mismatch. A user missing from the table does get the mismatch message.
    bool confere = false, lida = true;
    QString ativo, nivel;
    try {
        garanteAberta(m_tUsuarios);
        if (u && m_tUsuarios.findKey({{QStringLiteral("Codigo"), u->codigo}})) {
            confere = m_tUsuarios.fieldByName(QStringLiteral("Senha")).asString() == senha;
            nivel = m_tUsuarios.fieldByName(QStringLiteral("Nivel")).asString();
            // A table without this field leaves ativo empty, and only "N" blocks the login.
            if (m_tUsuarios.fieldIndex(QStringLiteral("Ativo")) >= 0)
                ativo = m_tUsuarios.fieldByName(QStringLiteral("Ativo")).asString();
        }
    } catch (const plat::DbError& e) {
        // A table that cannot be read says why; the password was never compared.
        falha(e.text());
        lida = false;
    }
    if (!confere && lida) falha(QStringLiteral("Senha digitada não confere com usuario selecionado!"));
    if (confere && ativo == QLatin1String("N")) falha(QStringLiteral("Usuário inativo: acesso não liberado!"));
    const Empresa* e = empresaEscolhida();
    if (!e) falha(QStringLiteral("Não selecionou empresa!"));
    // The key alone is not enough: the table is closed after a failed read and whenever the alias
    // is re-pointed, until abreFiliais opens it again.
    const bool filialAberta = m_tFilial.active() && !m_filial.isEmpty() &&
                              procura(m_filiais, m_filial, [](const Filial& f) { return f.codigo; });
    if (!filialAberta) falha(QStringLiteral("Não selecionou filial!"));

    // The new module is the login state's only when every check passed.
    auto dm = std::make_unique<TDmFolhaGeral>();
    int codFilial = 0;
    QString codigoFilial, nomeFilial;
    // PosicionaFilial is not called without an open branch; the box then carries this message as
    // well as the one above.
    if (!filialAberta || !dm->PosicionaFilial(m_filial)) {
        falha(QStringLiteral("Não selecionou filial no datamodule!"));
    } else {
        codigoFilial = dm->TFilial.fieldByName(QStringLiteral("CODIGO")).asString();
        nomeFilial = dm->TFilial.fieldByName(QStringLiteral("NOME")).asString();
        bool numero = false;
        // A code "003" gives 3 for CodFilial, while CodigoEmpresaAtual receives the text; a code
        // such as "A1" stops the login.
        codFilial = codigoFilial.trimmed().toInt(&numero);
        if (!numero) falha(QStringLiteral("Código da filial selecionada não é numérico!"));
    }
    if (!erros.isEmpty()) {
        plat::showError(erros);
        return false;
    }

    // With no errors gathered, u and e are both set, so they can be used below without a test.
    const QString usuarioWindows = ObtemUsuarioWindows();
    const QString ip = ObtemIp();
    Globais& g = G();
    g.LoginEfetuado = true;
    g.NomeUsuario = u->nome;
    plat::setPayrollUser(u->nome);
    g.UsuarioWindows = usuarioWindows;
    g.IpMaquina = ip;
    g.NomeSistema = QStringLiteral("FOLHA DE PAGAMENTO");
    g.CodFilial = codFilial;
    // Holds the branch code as text, which Abandona passes to PosicionaFilial; the company's own
    // code goes to CodigoEmpresaLista.
    g.CodigoEmpresaAtual = codigoFilial;
    g.CodigoEmpresaLista = e->codigo;
    g.NomeFilial = nomeFilial;
    // Each successful login puts the print settings back to these starting values.
    g.PrefixoImpressora = QString(QChar(15));
    g.TipoImpressao = QLatin1Char('T');
    g.DestinoImpressao = QLatin1Char('I');
    g.OrientacaoImpressao = QLatin1Char('R');
    g.CodUsuario = u->codigo;
    g.NivelUsuario = nivel;
    // Ownership passes on here and dm is empty afterwards; on the failing return above the new
    // module is simply destroyed.
    InstalaDmFolhaGeral(std::move(dm));

    const QString pasta = plat::programDir();
    GravaIni(QString::number(e->codigo), kSecaoBase, QStringLiteral("Base"), pasta, kNomeArquivoUltimo);
    GravaIni(m_filial, kSecaoBase, QStringLiteral("CodFilial"), pasta, kNomeArquivoUltimo);
    GravaIni(u->codigo, kSecaoUsuario, QStringLiteral("Usuario"), pasta, kNomeArquivoUltimo);

    // Built from G(), so it has to follow the assignments above.
    g.CaptionSessao = MontaCaptionSessao(g.VersaoSistema, g.NomeUsuario, g.UsuarioWindows, g.IpMaquina);
    // Comes after the user and level have changed, so that what was cached before this login is
    // not used for the new session.
    DescartaCachePermissoes();
    m_confirmado = true;
    return true;
}

void LoginControle::Abandona()
{
    // Nothing is undone after a confirmation or when the alias never moved. Without an earlier
    // login there is no session to return to, so the alias stays at the last company picked.
    if (m_confirmado || !G().LoginEfetuado || !m_aliasTrocado) return;
    // The constructor's values undo several choices at once: starting at A and picking B, then C,
    // leads straight back to A.
    plat::Aliases::setPath(QStringLiteral("Folha"), m_aliasAntes);
    G().DiretorioEmpresaAtual = m_diretorioAntes;
    G().DiretorioBaseDados = m_baseDadosAntes;
    m_aliasTrocado = false;
    // Re-pointing closed the module's branch table: back on the login state's branch.
    if (G().DmFolhaGeral) G().DmFolhaGeral->PosicionaFilial(G().CodigoEmpresaAtual);
}
