/*
 * Turns a menu choice into an open form. A fixed table is converted once into the command list,
 * subsystems register a factory under a form class, and running a command passes the level and
 * permission checks, calls the factory, attaches the new form to the main window and shows it. The
 * permission check and the main window are set from outside and shared by all commands; while
 * unset, their steps are skipped. Table and registry meet only through the class name, so both
 * spellings must match exactly.
 */
#include "comandos.h"

#include "globais.h"
#include "platform/messages.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>

#include <exception>

namespace {

constexpr auto M = ModoExibicao::Modal;
constexpr auto NM = ModoExibicao::NaoModal;

// One table row as plain literals. The rows of kLinhas are filled by position, so a new or moved
// field here must be matched in every row and in the conversion in ComandosMenu.
struct Linha {
    const char* caminho;  // captions joined by '|'
    const char* handler;
    // The key under which RegistroForms looks for the factory.
    const char* classe;
    // An empty text skips the permission check; the SQL console row has one and relies on
    // somenteSup instead.
    const char* permissao;
    ModoExibicao exibicao;
    bool separadorAntes;
    // Last and with a default, so a row names it only when it is true.
    bool somenteSup = false;
};

// The rows in menu order; a separator stands before the rows marked so.
const Linha kLinhas[] = {
    {"Cadastros|Afastamento de Funcionários", "AfastamentodeFuncionrios1Click", "TfoCadAfastFun", "Fol-AcessoCadAfastFun", NM, false},
    {"Cadastros|Bancos", "Bancos1Click", "TfoCadBancos", "Fol-AcessoCadBco", NM, false},
    {"Cadastros|Cargos", "Cargos1Click", "TfoCadCargos", "Fol-AcessoCadCargos", NM, false},
    {"Cadastros|Centro de Custos", "CentrodeCustos1Click", "TfoCadCentroCusto", "Fol-AcessoCadCentroCusto", NM, false},
    {"Cadastros|Dependentes", "Dependentes1Click", "TfoCadDependentes", "Fol-AcessoCadDependentes", NM, false},
    {"Cadastros|Filial", "Filial1Click", "TfoCadFilial", "Fol-AcessoCadFilial", NM, false},
    {"Cadastros|Funcionários", "Funcionrios1Click", "TfoCadFuncionarios", "Fol-AcessoCadFuncionarios", NM, false},
    {"Cadastros|Funcionário Tomador", "FuncionarioTomador1Click", "TfoCadFuncTomador", "Fol-AcessoCadFuncTomador", NM, false},
    {"Cadastros|Historicos de Afastamento", "HistoricosdeAfastamento1Click", "TfoCadHistAfastamento", "Fol-AcessoCadHistAfastamento", NM, false},
    {"Cadastros|Históricos da Folha", "HistricosdaFolha1Click", "TfoCadHistFolhaPag", "Fol-AcessoCadHistFolhaPag", NM, false},
    {"Cadastros|Linhas", "Linhas1Click", "TfoCadLinhas", "Fol-AcessoCadLinhas", NM, false},
    {"Cadastros|Movimento Plantões", "MovimentoPlantes1Click", "TfoCadMovPlant", "Fol-AcessoCadMovPlant", NM, false},
    {"Cadastros|Ocorrências", "Ocorrncias1Click", "TfoCadOcorrenc", "Fol-AcessoCadOcorrenc", NM, false},
    {"Cadastros|Ocorrência Fixa", "OcorrnciaFixa1Click", "TfoCadOcorrenFixa", "Fol-AcessoCadOcorrenciaFixa", NM, false},
    {"Cadastros|Plantões", "Plantes1Click", "TfoCadPlantoes", "Fol-AcessoCadPlantoes", NM, false},
    {"Cadastros|Responsável", "Responsvel1Click", "TfoCadResponsavel", "Fol-AcessoCadResponsavel", NM, false},
    {"Cadastros|Sefip", "Sefip1Click", "TfoCadSefip", "Fol-AcessoCadSefip", NM, false},
    {"Cadastros|Sindicatos", "Sindicatos1Click", "TfoCadSindicatos", "Fol-AcessoCadSindicatos", NM, false},
    {"Cadastros|Tabelas", "Tabelas1Click", "TfoCadTabelas", "Fol-AcessoCadTabelas", NM, false},
    {"Cadastros|Tomador", "Tomador1Click", "TfoCadTomador", "Fol-AcessoCadTomador", NM, false},

    {"Consultas|Consulta de Ocorrências", "ConsultadeOcorrncias1Click", "TfoConsOcorrenc", "Fol-AcessoConsOcorrenc", NM, false},

    {"Folha|Calculo Adiantamento", "CalculoAdiantamento1Click", "TfoCalcAdiantamento", "Fol-AcessoCalcAdiantamento", NM, false},
    {"Folha|Calculo da Folha", "CalculodaFolha1Click", "TfoCalculosFolha", "Fol-AcessoCalcFolha", NM, false},
    {"Folha|Descalcular", "Descalcular1Click", "TfoDescalcularFolha", "Fol-AcessoDescalculaFolha", M, true},
    {"Folha|13º Salário", "N13Salrio1Click", "TfoCalc13Medias", "Fol-AcessoCalc13", M, true},
    {"Folha|Férias", "Frias2Click", "TfoCalcFeriasMedias", "Fol-AcessoCalcFerias", NM, false},
    {"Folha|Rescisão", "Resciso1Click", "TfoCalcResciHorasExtras", "Fol-AcessoCalcRescisao", M, true},

    {"Relatórios|Acordos e Termos|Acordo Horário Trabalho", "AcordoHorrioTrabalho1Click", "TfoRelAcordoHoraTrabalho", "Fol-AcessoRelAcordoHoraTrab", NM, false},
    {"Relatórios|Acordos e Termos|Atestado de Saúde Ocupacional", "AtestadodeSadeOcupacional1Click", "TfoRelAtestSaudeOcupacional", "Fol-AcessoRelAtestSaudOcup", NM, false},
    {"Relatórios|Acordos e Termos|Autorização de Desconto", "AutorizaodeDesconto1Click", "TfoRelAutorizaDesconto", "Fol-AcessoRelAutDesconto", NM, false},
    {"Relatórios|Acordos e Termos|Aviso de Férias", "AvisodeFrias1Click", "TfoRelAvisoFerias", "Fol-AcessoRelAvisoFerias", NM, false},
    {"Relatórios|Acordos e Termos|Demissão", "Demisso1Click", "TfoRelDemissaoTrabalho", "Fol-AcessoRelDemissao", NM, false},
    {"Relatórios|Acordos e Termos|Pedido de Demissão", "PedidodeDemisso1Click", "TfoRelPedDemissao", "Fol-AcessoRelPedDemiss", NM, false},
    {"Relatórios|Acordos e Termos|Termo Salário Família", "TermoSalrioFamlia1Click", "TfoRelSalaFami", "Fol-AcessoRelTermSalFam", NM, false},
    {"Relatórios|Acordos e Termos|Termo Vale Transporte", "TermoValeTransporte1Click", "TfoRelTermoValeTransporte", "Fol-AcessoRelTermoVT", NM, false},
    {"Relatórios|Cadastro|Bancos", "Bancos2Click", "TfoRelBancos", "Fol-AcessoRelBancos", NM, true},
    {"Relatórios|Cadastro|Cargos", "Cargos2Click", "TfoCadRelCargos", "Fol-AcessoRelCargos", NM, false},
    {"Relatórios|Cadastro|Centro de Custo", "CentrodeCusto1Click", "TfoCadRelCentCust", "Fol-AcessoRelCentCust", NM, false},
    {"Relatórios|Cadastro|Dependentes", "Dependente1Click", "TfoCadRelDepende", "Fol-AcessoRelCadDepend", NM, false},
    {"Relatórios|Cadastro|Funcionários", "Funcionrios2Click", "TfoRelCadFunc", "Fol-AcessoRelFunc", NM, false},
    {"Relatórios|Cadastro|Funcionário - Data de Nascimento", "FuncionrioDatadeNascimento1Click", "TfoRelFuncDataNasci", "Fol-AcessoRelFuncDataNasc", NM, false},
    {"Relatórios|Cadastro|Funcionário Tomador", "FuncionrioTomador1Click", "TfoCadRelFuntomad", "Fol-AcessoRelFuncTomad", NM, false},
    {"Relatórios|Cadastro|Histórico de Afastamento", "HistricodeAfastamento1Click", "TfoCadRelHistAfas", "Fol-AcessoRelHistAfast", NM, false},
    {"Relatórios|Cadastro|Históricos da  Folha", "HistricosdaFolha2Click", "TfoRelCadHistfp", "Fol-AcessoRelHistFolha", NM, false},
    {"Relatórios|Cadastro|Linhas", "Linhas2Click", "TfoCadRelLinha", "Fol-AcessoRelLinhas", NM, false},
    {"Relatórios|Cadastro|Ocorrência Fixa", "OcorrnciaFixa2Click", "TfoCadRelFixaocor", "Fol-AcessoRelFixaOcorr", NM, false},
    {"Relatórios|Cadastro|Plantões", "Plantes2Click", "TfoRelCadPlantoes", "Fol-AcessoRelCadPlant", NM, false},
    {"Relatórios|Cadastro|Sindicatos", "Sindicatos2Click", "TfoCadRelSindicatos", "Fol-AcessoRelSindicatos", NM, false},
    {"Relatórios|Cadastro|Tabelas", "Tabelas2Click", "TfoCadRelTabelas", "Fol-AcessoRelTab", NM, false},
    {"Relatórios|Cadastro|Tomador", "Tomador2Click", "TfoCadRelTomador", "Fol-AcessoRelTomador", NM, false},
    {"Relatórios|Afastamento de Funcionários", "AfastamentodeFuncionrios2Click", "TfoCadRelAfastFun", "Fol-AcessoRelAfastFun", NM, true},
    {"Relatórios|Comprovante Recebimento de Epi", "ComprovanteRecebimentodeEpi1Click", "TfoRelComproReciEPI", "Fol-AcessoRelComprEPI", NM, false},
    {"Relatórios|Custo da Folha de Pagamentos", "CustodaFolhadePagamentos1Click", "TfoCadRelCustofp", "Fol-AcessoRelCustoFP", NM, false},
    {"Relatórios|Declaração de Rendimentos PJ", "DeclaraodeRendimentosPJ1Click", "TfoRelDeclaraRendiPJ", "Fol-AcessoRelDecRendPJ", NM, false},
    {"Relatórios|Emissão de Folha de Pagamento", "EmissodeFolhadePagamento1Click", "TfoEmiFolhadePagamento", "Fol-AcessoEmissaoFolhaPag", M, false},
    {"Relatórios|Férias", "Frias1Click", "TfoRelFerias", "Fol-AcessoRelFerias", NM, false},
    {"Relatórios|Movimento de Plantões", "MovimentodePlantes1Click", "TfoRelCadMovplant", "Fol-AcessoRelMovPlant", NM, false},
    {"Relatórios|Registro de Funcionários", "RegistrodeFuncionrios1Click", "TfoRelRegiFun", "Fol-AcessoRelRegFunc", M, false},
    {"Relatórios|Envelope", "Envelope1Click", "TfoRelEnvelope", "Fol-AcessoImpEnvelope", M, true},

    {"Utilitarios|Geração GRRF", "GeraoGRRF1Click", "TfoGerarGRRF", "Fol-AcessoGeraGRRF", M, false},
    {"Utilitarios|Geração SEFIP", "GeraoSEFIP1Click", "TfoGeraSefip", "Fol-AcessoGeraSefip", M, false},
    {"Utilitarios|Console SQL", "ConsoleSQL1Click", "TFSCRIPT", "", M, true, true},
};

// An empty std::function tests false, which ExecutaComando takes as "no check installed".
VerificaPermissao g_verifica;
// Becomes null by itself when the main window is destroyed, so no form is attached to a freed
// parent.
QPointer<QWidget> g_principal;

// Ends a modal wait once the form is hidden (closed without being freed).
class FimModal : public QObject {
public:
    // Keeps a reference, so the loop must outlive the filter; MostraForm declares the loop first.
    explicit FimModal(QEventLoop& loop) : m_loop(loop) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Freeing the form is covered apart from this, by the destroyed signal connected in
        // MostraForm.
        if (e->type() == QEvent::Hide) m_loop.quit();
        // The base filter returns false, so the form still receives the event.
        return QObject::eventFilter(o, e);
    }
private:
    QEventLoop& m_loop;
};

} // namespace

QString ComandoMenu::nomeItem() const
{
    QString n = handler;
    // Drops the five letters of "Click"; a handler without that ending is returned whole.
    if (n.endsWith(QLatin1String("Click"))) n.chop(5);
    return n;
}

QString ComandoMenu::variavel() const
{
    // Only one leading T goes: "TFSCRIPT" gives "FSCRIPT".
    return classe.startsWith(QLatin1Char('T')) ? classe.mid(1) : classe;
}

const std::vector<ComandoMenu>& ComandosMenu()
{
    // Built on the first call and not changed afterwards, so pointers and references to its
    // elements stay valid until the program ends.
    static const std::vector<ComandoMenu> comandos = [] {
        std::vector<ComandoMenu> v;
        // The captions hold accented letters and are read as UTF-8; the other texts are plain
        // ASCII. "Cadastros|Bancos" becomes the path {"Cadastros", "Bancos"}.
        for (const Linha& l : kLinhas)
            v.push_back({QString::fromUtf8(l.caminho).split(QLatin1Char('|')), QString::fromLatin1(l.handler),
                         QString::fromLatin1(l.classe), QString::fromLatin1(l.permissao), l.exibicao,
                         l.separadorAntes, l.somenteSup});
        return v;
    }();
    return comandos;
}

// Compares the whole handler name, case included. The pointer refers to the shared list and must
// not be freed; it is null for an unknown handler.
const ComandoMenu* ComandoPorHandler(const QString& handler)
{
    for (const ComandoMenu& c : ComandosMenu())
        if (c.handler == handler) return &c;
    return nullptr;
}

RegistroForms& RegistroForms::instancia()
{
    static RegistroForms r;
    return r;
}

bool RegistroForms::registra(const QString& classe, FabricaForm fabrica)
{
    // A second registration of the same class replaces the first factory.
    m_fabricas[classe] = std::move(fabrica);
    // Sent after the factory is stored, so a slot that asks registrado() already gets the new
    // answer.
    emit formRegistrado(classe);
    // The search affects only the return value, not whether the factory is kept.
    for (const ComandoMenu& c : ComandosMenu())
        if (c.classe == classe) return true;
    return false;
}

bool RegistroForms::registrado(const QString& classe) const
{
    const auto it = m_fabricas.find(classe);
    // An empty factory counts as not registered, which keeps cria from calling it.
    return it != m_fabricas.end() && it->second;
}

QWidget* RegistroForms::cria(const QString& classe)
{
    // This test also makes the at() below certain to find its entry.
    if (!registrado(classe)) return nullptr;
    QWidget* form = m_fabricas.at(classe)();
    // An earlier instance of the class is not closed or freed; the variable merely points to the
    // newest one.
    m_variaveis[classe] = form;
    return form;
}

QWidget* RegistroForms::formAtual(const QString& classe) const
{
    const auto it = m_variaveis.find(classe);
    // Both a class never created and a form already destroyed give nullptr, the latter through the
    // QPointer.
    return it == m_variaveis.end() ? nullptr : it->second.data();
}

void RegistroForms::limpa()
{
    // Open forms are not closed, and no signal tells the menu that the factories are gone.
    m_fabricas.clear();
    m_variaveis.clear();
}

// Replaces the former check; passing an empty function removes it.
void DefineVerificaPermissao(VerificaPermissao verifica) { g_verifica = std::move(verifica); }

void DefineJanelaPrincipal(QWidget* janela) { g_principal = janela; }

QString MsgSomenteSup(const QString& caption, const QString& codUsuario, const QString& nomeUsuario,
                      const QString& nivelUsuario)
{
    // Blank names and levels are trimmed first so that they count as empty below.
    const QString nome = nomeUsuario.trimmed();
    const QString nivel = nivelUsuario.trimmed();
    // Code "12" with an empty name and level reads "O usuário 12 não tem o direito...", without
    // the dash, and gives the level as "vazio".
    return QStringLiteral("O ") + caption + QStringLiteral(" é reservado aos usuários de nível SUP.\r\n\r\nO usuário ") +
           codUsuario + (nome.isEmpty() ? QString() : QStringLiteral(" - ") + nome) +
           QStringLiteral(" não tem o direito de usar o ") + caption + QStringLiteral(": seu nível é ") +
           (nivel.isEmpty() ? QStringLiteral("vazio") : nivel) +
           QStringLiteral(", não SUP. Peça a um usuário SUP que execute o comando.");
}

// Has three paths: a non-modal form returns at once, a QDialog runs its own modal loop, and any
// other widget gets a local event loop that ends on hide or destruction.
void MostraForm(QWidget* form, ModoExibicao modo)
{
    if (modo == ModoExibicao::NaoModal) {
        form->show();
        return;
    }
    if (auto* dlg = qobject_cast<QDialog*>(form)) {
        dlg->exec();
        return;
    }
    // The form may free itself inside the loop, so afterwards it is touched only through this
    // pointer.
    QPointer<QWidget> vivo(form);
    QEventLoop loop;
    FimModal fim(loop);
    form->installEventFilter(&fim);
    // A form deleted without a Hide event reaching the filter would otherwise leave the loop
    // waiting.
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Set before show(), since a change of modality on a visible window does not take effect until
    // it is shown again.
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    // A form that hid itself while being shown has already sent its Hide event; entering the loop
    // then would wait for one that may not come.
    if (form->isVisible()) loop.exec();
    if (vivo) vivo->removeEventFilter(&fim);
}

// Each refusal returns before the factory is called, so a refused command creates no form. A null
// result can mean a refusal, an unregistered class, an error, or a form already freed.
QPointer<QWidget> ExecutaComando(const ComandoMenu& comando)
{
    // The level must be exactly "SUP"; it is compared here without the trimming that the message
    // applies.
    if (comando.somenteSup && G().NivelUsuario != QLatin1String("SUP")) {
        // No group right opens it, so the permission refusal would send the user after one.
        plat::showWarning(MsgSomenteSup(comando.caption(), G().CodUsuario, G().NomeUsuario, G().NivelUsuario));
        return nullptr;
    }
    // The check shows its own refusal, so nothing is added here.
    if (!comando.permissao.isEmpty() && g_verifica && !g_verifica(comando.permissao))
        return nullptr;
    QPointer<QWidget> form;
    try {
        // Null for an unregistered class; the steps below are then skipped without a message.
        form = RegistroForms::instancia().cria(comando.classe);
        // A window of the main menu's: the window manager keeps it above the menu, so a click
        // on the menu does not bury it. It stays where the form placed itself.
        if (form && g_principal && form != g_principal && !form->parentWidget())
            form->setParent(g_principal, form->windowFlags() | Qt::Window);
        // Must follow setParent, which hides the widget it moves. For a modal form this call
        // returns only after the form closes, so errors thrown in its showing also land in the
        // catch below.
        if (form) MostraForm(form, comando.exibicao);
    } catch (const std::exception& e) {
        plat::showError(QString::fromLocal8Bit(e.what()));
    }
    // Still a QPointer, so a modal form freed during the wait is returned as null.
    return form;
}
