/*
 * Produces GRRF.TXT in two passes over the selected companies: confereEmpresas reads them and
 * lists problems, then empresa writes their records through the callbacks given to GeraArquivo.
 * All state of a run sits in one Execucao, created by Gera: confere fills the values common to the
 * run, and the per-company tables, role codes and payroll rows are replaced as each company is
 * written. Both passes use motivoPulo and demitido, so they select the same companies and workers;
 * a change to the selection belongs in those two. After the text file is in place come grrf.db and
 * GRRF.RE, whose failures are reported without undoing it.
 */
#include "geragrrf.h"

#include "data/db.h"
#include "platform/messages.h"
#include "platform/winpath.h"
#include "schema/codigos.h"
#include "schema/papeis.h"
#include "domain/datas.h"
#include "domain/textos.h"
#include "shell/globais.h"
#include "statutory/arquivosaida.h"
#include "statutory/conferencia.h"
#include "statutory/geracao.h"

#include <QHash>
#include <memory>

namespace grrf {
namespace {

// A check refused the run: its message is shown in a plain box.
struct Recusa {
    // Thrown by the checks and caught in Gera; it is not a std::exception, so it needs a catch
    // clause of its own.
    QString texto;
};

const QString kFilial = QStringLiteral("FILIAL.db");
const QString kCadfun = QStringLiteral("CADFUN.db");
const QString kHistfp = QStringLiteral("HISTFP.db");
const QString kFixaocor = QStringLiteral("FIXAOCOR.db");
const QString kOcorrenc = QStringLiteral("OCORRENC.db");

// Item codes of the roles whose amounts the run reads; a code stays empty when the role is
// missing, and the code that uses it must then match no row.
struct Historicos {
    QString HistBaseInss, HistBaseInss13, HistBaseFgts;
};

// The fixed roles the run looks up, with the descriptions of their messages at the start of
// the run and per company (they differ), and where the item code goes.
struct Papel {
    // An address rather than a copy, so the table does not depend on the order in which the string
    // constants of other units are initialised.
    const QString* codigo;
    const char* descricaoInicio;
    const char* descricaoEmpresa;
    // Null for a role that is only checked for presence: its message may appear, but its item code
    // is not kept.
    QString Historicos::*destino;
};
const Papel kPapeis[] = {
    {&schema::papel::Inss, "Valor INSS Normal", "Valor INSS Normal", nullptr},
    {&schema::papel::BaseInss, "Base INSS Normal", "Base INSS Normal", &Historicos::HistBaseInss},
    {&schema::papel::Inss13, "INSS 13 Salario", "Valor INSS 13", nullptr},
    {&schema::papel::BaseInss13, "Vlr Base INSS 13", "Base INSS 13", &Historicos::HistBaseInss13},
    {&schema::papel::BaseFgts, "Vlr Base FGTS", "Base FGTS 13", &Historicos::HistBaseFgts},
    {&schema::papel::Adiantamento13Pago, "Vlr Base FGTS", "Vlr Base FGTS", nullptr},
};

// The fixed roles of the folder's FIXAOCOR: a message for each missing one; it stays empty.
Historicos LePapeis(plat::Table& fixa, bool inicio)
{
    Historicos h;
    // The table may come in closed from either caller; it is opened here and left open.
    if (!fixa.active()) fixa.open();
    for (const Papel& p : kPapeis) {
        const QString item = HistoricoPapel(fixa, *p.codigo, QString::fromUtf8(inicio ? p.descricaoInicio : p.descricaoEmpresa));
        if (p.destino) h.*p.destino = item;
    }
    return h;
}

// A date edit: empty (or the bare mask) and invalid dates are refused by caption.
QDate LeDataEdit(const QString& texto, const QString& rotulo)
{
    // Text that is no date gives nullopt and must be handled before the dereference; the null date
    // of an empty edit is a separate refusal.
    const std::optional<QDate> d = DataDigitada(texto);
    if (!d) throw Recusa{rotulo + QStringLiteral(" invalida: ") + texto};
    if (d->isNull()) throw Recusa{QStringLiteral("Preencher ") + rotulo};
    return *d;
}

// Dismissal causes of the file, compared with trailing blanks ignored.
bool CausaGrrf(const QString& causResc)
{
    const QString c = schema::formaGravadaMovimento(causResc).trimmed();
    return c == QLatin1String("I1") || c == QLatin1String("I2") || c == QLatin1String("I3") ||
           c == QLatin1String("I4") || c == QLatin1String("L");
}

// What a payroll item contributes: a value of 1 in HACUMNOR or HACUM13 adds its amounts to the
// normal or the 13th-salary notice, and HPERC serves as the pension percentage.
struct ItemHistorico {
    int HACUMNOR = 0, HACUM13 = 0;
    Moeda HPERC;
};

struct Lancamento {
    QString anoMes, tipo, hcodigo;
    Moeda valor;
};

} // namespace

QString ArquivoGrrf() { return QStringLiteral("c:\\CAIXA\\GRRF\\GRRF.TXT"); }
QString ArquivoGrrfRe() { return QStringLiteral("c:\\CAIXA\\GRRF\\GRRF.RE"); }

QString MesAnteriorGrrf(const QString& competencia)
{
    // Going through the first day of the month lets the calendar handle the year: "202401" becomes
    // 01/01/2024, then 01/12/2023, and gives "202312". A text that makes no date gives an empty
    // result.
    const QDate primeiro(competencia.left(4).toInt(), competencia.mid(4, 2).toInt(), 1);
    if (!primeiro.isValid()) return QString();
    return AnoMesData(primeiro.addMonths(-1));
}

// The state of one run. Gera builds a new one each time, so no totals, rows or negative amounts
// pass from one run to the next.
struct GeradorGrrf::Execucao {
    Estado e;
    QString CompetenciaGrrf, CompetenciaAnterior, TipoFolhaGrrf;
    QString PisInicial, PisFinal, CodResponsavel;
    bool MesAnterior = false;
    sefip::Responsavel responsavel;
    QStringList problemasResponsavel;   // listed with the companies' problems
    std::unique_ptr<ArquivoSaida> arquivo;

    // Per company.
    TabelasEmpresa tabelas{{kFilial, kCadfun, kHistfp, kFixaocor, kOcorrenc}};
    Historicos hist;
    sefip::Filial filial;
    // Items of the current company's HISTFP by HCODIGO, reloaded with lancamentos for each company
    // written.
    QHash<QString, ItemHistorico> historicos;
    QHash<QString, std::vector<Lancamento>> lancamentos;   // by CODFUN, in item order

    // The grrf.db rows of the companies in the file.
    std::vector<EmpresaDoArquivo> linhasGrrf;
    int gravadas = 0;   // companies with a record 10 in the file

    void grava(const QByteArray& l) { arquivo->grava(l); }
    // A plain text comparison, which orders like the numbers only while both bounds and the PIS
    // have the same count of digits.
    bool pisNaFaixa(const Funcionario& f) const { return f.pis >= PisInicial && f.pis <= PisFinal; }
    // Dismissed with a cause of the file, DT_AFAST in the competence month (noMes) or later.
    bool demitido(const Funcionario& f, bool noMes) const
    {
        if (DataVazia(f.f.DT_AFAST) || !pisNaFaixa(f) || f.f.VINCULO < 1 || f.f.VINCULO > 7) return false;
        const QString mes = AnoMesData(f.f.DT_AFAST);
        // With competence 202403, a dismissal on 10/04/2024 fails when noMes is true and passes
        // when it is false: it gets a record 40 if the company is in the file, but does not bring
        // the company in by itself.
        if (noMes ? mes != CompetenciaGrrf : mes < CompetenciaGrrf) return false;
        return CausaGrrf(f.f.CAUS_RESC);
    }

    void confere(const FormularioGrrf& form);
    std::optional<QString> motivoPulo(plat::Table& fil) const;
    bool confereEmpresas(const FormularioGrrf& form);
    void empresa(const EmpresaGrade& g);
    void leLancamentos();
    void Fol3751();
    Moeda V(const QString& codfun, const QString& hcodigo, const QString& anoMes, const QString& tipo) const;
    void Vlr13Anual(const Funcionario& f);
    void GravaTip40(const Funcionario& f);
    void gravaGrrfDb();
};

// Fills the values that the later steps rely on and throws Recusa at the first check that fails.
// It reads the logged-in company's folder only; the companies of the grid are checked afterwards
// by confereEmpresas.
void GeradorGrrf::Execucao::confere(const FormularioGrrf& form)
{
    const QString pasta = G().DiretorioEmpresaAtual;
    e.DataRecolGrrf = LeDataEdit(form.evDtaPagFgts, QStringLiteral("Data recolheimento GRRF"));
    e.DataAvisoPrevio = LeDataEdit(form.evDtaAvPrev, QStringLiteral("Data aviso previo"));

    {
        plat::Table fixa(pasta, kFixaocor);
        // Called for its messages alone; the codes are discarded because each company reads its
        // own in empresa.
        LePapeis(fixa, true);
    }

    plat::Table fil(pasta, kFilial);
    PosicionaFilial(fil, G().CodigoEmpresaAtual);
    TipoFolhaGrrf = fil.fieldByName(QStringLiteral("TIPO_FOL")).asString();
    if (TipoFolhaGrrf != schema::TipoFolhaMensal) throw Recusa{QStringLiteral("Folha não é do tipo F")};

    const QDate dataFolha = fil.fieldByName(QStringLiteral("DATA_FOLHA")).asDate();
    CompetenciaGrrf = AnoMesData(dataFolha);
    PisInicial = form.evInicio;
    PisFinal = form.evFinal;
    const QString codRes = form.evCod_Res.trimmed();
    if (codRes.isEmpty()) throw Recusa{QStringLiteral("Preencher codigo responsavel")};

    e.CodSaque = form.evCodSaque;
    MesAnterior = form.chkMesAnterior;
    // Computed even when the previous month is not asked for, because the query of leLancamentos
    // takes it as a parameter in either case.
    CompetenciaAnterior = MesAnteriorGrrf(CompetenciaGrrf);

    // The code is completed before the search, since RESPONSA is looked up by the full key.
    CodResponsavel = schema::CompletaCodigo(schema::TipoCodigo::Responsavel, codRes);
    const std::optional<sefip::Responsavel> r = ResponsavelCadastrado(CodResponsavel);
    if (!r) throw Recusa{QStringLiteral("Empresa responsavel Nao Cadastrada")};
    responsavel = *r;
    problemasResponsavel = ProblemasResponsavel(CodResponsavel, responsavel);

    // Before the overwrite question, so that a refused run asks nothing.
    if (CompetenciaGrrf.left(4) < QLatin1String("1967")) throw Recusa{QStringLiteral("Competencia menor que 1967")};
}

// Why a company stays out of the file: nothing when it goes in, an empty text for an empty
// branch table (no message), else the message.
std::optional<QString> GeradorGrrf::Execucao::motivoPulo(plat::Table& fil) const
{
    const QString cod = G().CodigoEmpresaAtual;
    // confereEmpresas passes a newly built table and empresa the shared one, so it is opened only
    // when needed. On a nullopt result the table stands on the branch row, which both callers read
    // straight afterwards.
    if (!fil.active()) fil.open();
    if (fil.recordCount() == 0) return QString();
    // The company's name is put after the text by the caller.
    if (!PosicionaFilial(fil, cod)) return QStringLiteral("Filial não encontrada ") + cod;
    const QString tipoFol = fil.fieldByName(QStringLiteral("TIPO_FOL")).asString();
    const QString periodo = AnoMesData(fil.fieldByName(QStringLiteral("DATA_FOLHA")).asDate());
    if (schema::filialExcluidaDosArquivos(tipoFol)) return QStringLiteral("Empresa com tipo folha igual a E ") + cod;
    // The payroll date must fall in the competence month of the logged-in branch, so a company
    // already moved on to the next month, or still in an earlier one, is skipped.
    if (periodo != CompetenciaGrrf) return QStringLiteral("Data da folha fora de prazo ") + periodo + QLatin1Char(' ') + cod;
    if (tipoFol != TipoFolhaGrrf) return QStringLiteral("tipo de folha diferente ") + cod;
    return std::nullopt;
}

// Goes through the selected companies before the overwrite question and gathers their problems, so
// that the user gets them together. A false result keeps GeraArquivo from being called.
bool GeradorGrrf::Execucao::confereEmpresas(const FormularioGrrf& form)
{
    ConferenciaEmpresas conferencia(problemasResponsavel);
    for (const EmpresaGrade& g : form.empresas) {
        if (!g.Selecionada) continue;
        EmpresaConferida c{NomeEmpresa(g), PastaEmpresa(g.Diretorio), {}};
        sefip::Filial fl;
        {
            plat::Table fil(c.pasta, kFilial);
            // Skipped without a message here; empresa shows the reason in the writing pass, so the
            // user sees it once.
            if (motivoPulo(fil)) continue;
            fl = sefip::Filial::le(fil);
        }
        plat::Table cad(c.pasta, kCadfun);
        cad.open();
        const QSet<QString> calculados = CalculadosNoPeriodo(c.pasta, CompetenciaGrrf, TipoFolhaGrrf);
        QStringList daEmpresa;
        bool entra = false;   // a worker dismissed in the month brings the company into the file
        for (cad.first(); !cad.eof(); cad.next()) {
            const Funcionario f = Funcionario::le(cad);
            const QString quem = f.f.CODFUN + QStringLiteral(" - ") + f.f.NOME;
            // Still active means no dismissal date, or one in the competence month or later; such
            // a worker is expected to have a calculated payroll.
            const bool ativo = DataVazia(f.f.DT_AFAST) || AnoMesData(f.f.DT_AFAST) >= CompetenciaGrrf;
            if (f.f.calculavel && ativo && pisNaFaixa(f) && !calculados.contains(f.f.CODFUN)) c.semCalculo << quem;
            // Bringing the company in takes a dismissal in the month itself, while the checks
            // below also cover later ones, because those workers get a record 40 too.
            entra = entra || demitido(f, true);
            if (!demitido(f, false)) continue;
            // Record 40 carries the admission, birth, option and dismissal dates.
            DatasTrabalhador d;
            d.dono = DonoFuncionario(f.f.CODFUN, f.f.NOME);
            d.exigeAdmissao = d.exigeNascimento = true;
            d.admissao = f.f.DT_ADMIS;
            d.nascimento = f.f.DT_NASC;
            d.opcao = f.f.DT_OPCAO;
            d.afastamento = f.f.DT_AFAST;
            d.escreveAfastamento = true;
            daEmpresa << ProblemasDatas(d, CompetenciaGrrf);
            daEmpresa << ProblemaPis(d.dono, f.pis) << ProblemaNome(d.dono, f.f.NOME) << ProblemaCpfOpcional(d.dono, f.NR_CPF);
            // A worked notice starts before the dismissal it leads to.
            if (f.FLAG_13I == QLatin1String("N") && !DataVazia(f.f.DT_AFAST) && e.DataAvisoPrevio > f.f.DT_AFAST)
                daEmpresa << d.dono + QStringLiteral(": data do aviso prévio %1 posterior ao afastamento %2")
                                          .arg(e.DataAvisoPrevio.toString(QStringLiteral("dd/MM/yyyy")),
                                               f.f.DT_AFAST.toString(QStringLiteral("dd/MM/yyyy")));
        }
        // Fol3751 writes nothing for such a company, so the problems collected above are dropped
        // and cannot stop the run.
        if (!entra) continue;
        conferencia.entra(c, fl, daEmpresa);
    }
    return conferencia.conclui(QStringLiteral("GRRF"), CompetenciaGrrf);
}

// Writes one selected company, or shows why it stays out. The tables must point to the company's
// folder before anything is read, and filial and hist must be set before Fol3751, which builds the
// records from them.
void GeradorGrrf::Execucao::empresa(const EmpresaGrade& g)
{
    tabelas.aponta(PastaEmpresa(g.Diretorio));
    plat::Table& fil = tabelas[kFilial];
    if (const std::optional<QString> motivo = motivoPulo(fil)) {
        // An empty reason is a branch table with no rows, which is skipped silently.
        if (!motivo->isEmpty()) plat::showMessage(*motivo + QStringLiteral(" na empresa ") + g.Nome);
        return;
    }
    filial = sefip::Filial::le(fil);
    hist = LePapeis(tabelas[kFixaocor], false);
    Fol3751();
}

// Loads the company's items and payroll rows into memory once, so that GravaTip40 needs no query
// per worker.
void GeradorGrrf::Execucao::leLancamentos()
{
    historicos.clear();
    plat::Table& h = tabelas[kHistfp];
    h.open();
    for (h.first(); !h.eof(); h.next()) {
        ItemHistorico i;
        i.HACUMNOR = int(h.fieldByName(QStringLiteral("HACUMNOR")).asInteger());
        i.HACUM13 = int(h.fieldByName(QStringLiteral("HACUM13")).asInteger());
        i.HPERC = MoedaCampo(h.fieldByName(QStringLiteral("HPERC")));
        historicos.insert(h.fieldByName(QStringLiteral("HCODIGO")).asString(), i);
    }

    // The rows of the competence and of the month before.
    lancamentos.clear();
    plat::Query q(tabelas.pasta());
    q.setSql(QStringLiteral("SELECT CODFUN, OCORRANO, OCORRMES, TIPOFOLHA, HCODIGO, VALOR FROM OCORRENC "
                            "WHERE (OCORRANO = :a AND OCORRMES = :m) OR (OCORRANO = :pa AND OCORRMES = :pm) "
                            "ORDER BY CODFUN, OCORRANO, OCORRMES, TIPOFOLHA, HCODIGO"));
    // For competence 202401 the pairs are 2024/01 and 2023/12, so the year has to be compared
    // together with the month.
    q.setParam(QStringLiteral("a"), CompetenciaGrrf.left(4));
    q.setParam(QStringLiteral("m"), CompetenciaGrrf.mid(4, 2));
    q.setParam(QStringLiteral("pa"), CompetenciaAnterior.left(4));
    q.setParam(QStringLiteral("pm"), CompetenciaAnterior.mid(4, 2));
    q.open();
    // The fields are looked up by name once, not again for every row.
    const plat::Field fFun = q.fieldByName(QStringLiteral("CODFUN")), fAno = q.fieldByName(QStringLiteral("OCORRANO")),
                      fMes = q.fieldByName(QStringLiteral("OCORRMES")), fTipo = q.fieldByName(QStringLiteral("TIPOFOLHA")),
                      fHist = q.fieldByName(QStringLiteral("HCODIGO")), fValor = q.fieldByName(QStringLiteral("VALOR"));
    for (q.first(); !q.eof(); q.next())
        lancamentos[fFun.asString()].push_back(
            {fAno.asString() + fMes.asString(), fTipo.asString(), fHist.asString(), MoedaCampo(fValor)});
}

Moeda GeradorGrrf::Execucao::V(const QString& codfun, const QString& hcodigo, const QString& anoMes,
                               const QString& tipo) const
{
    // Without this test, the empty code of a missing role would match rows whose HCODIGO is empty.
    if (hcodigo.isEmpty()) return Moeda(0);
    // Only the first matching row counts; the query's ORDER BY fixes the order of the rows within
    // a worker.
    for (const Lancamento& l : lancamentos.value(codfun))
        if (l.hcodigo == hcodigo && l.anoMes == anoMes && l.tipo == tipo) return l.valor;
    return Moeda(0);
}

void GeradorGrrf::Execucao::Vlr13Anual(const Funcionario& f)
{
    // The FGTS base of the competence from the 13th-salary payroll plus the one from the monthly
    // payroll; a payroll without the row adds zero. This assigns rather than adds, so it must run
    // before the notice is taken off.
    const QString& cod = f.f.CODFUN;
    e.RemuneracaoRescisao = V(cod, hist.HistBaseFgts, CompetenciaGrrf, schema::TipoFolha13) +
                            V(cod, hist.HistBaseFgts, CompetenciaGrrf, schema::TipoFolhaMensal);
}

// Works out one worker's amounts and writes the record 40. The amounts go through e, which is
// shared by all workers of the run, so they are reset here before they are added up.
void GeradorGrrf::Execucao::GravaTip40(const Funcionario& f)
{
    const QString& cod = f.f.CODFUN;
    const std::vector<Lancamento> linhas = lancamentos.value(cod);

    e.AvisoIndenizadoNormal = e.AvisoIndenizado13 = e.RemuneracaoRescisao = Moeda(0);
    Vlr13Anual(f);
    // The indemnified notice: the month's items of the normal and of the 13th-salary bases.
    // What the record declares as the notice leaves the month's remuneration, so that each
    // amount of the FGTS base is declared once; a notice the record does not declare (a worked
    // one) stays in the remuneration whole.
    for (const Lancamento& l : linhas) {
        if (l.anoMes != CompetenciaGrrf || l.tipo != schema::TipoFolhaMensal) continue;
        const auto item = historicos.constFind(l.hcodigo);
        // This comes before the notice test, so an unknown item is reported even for a worker
        // without an indemnified notice; its amount is left out of the notice sums.
        if (item == historicos.constEnd()) {
            plat::showMessage(QStringLiteral("Historico nao cadastrado ") + l.hcodigo);
            continue;
        }
        if (f.FLAG_AVISO != QLatin1String("S")) continue;
        // The two tests are independent: an item with 1 in both fields adds its amount to both
        // sums.
        if (item->HACUMNOR == 1) e.AvisoIndenizadoNormal += l.valor;
        if (item->HACUM13 == 1) e.AvisoIndenizado13 += l.valor;
    }
    // AvisoDeclarado receives the sums in e, so this must follow the loop. With bases of 3000.00
    // monthly and 500.00 of 13th salary, and a declared notice of 1000.00, the remuneration ends
    // at 2500.00.
    e.RemuneracaoRescisao -= grrf::AvisoDeclarado(e, f);

    if (MesAnterior) {
        e.BaseMesAnterior = e.Base13MesAnterior = Moeda(0);
        for (const Lancamento& l : linhas) {
            if (l.anoMes != CompetenciaAnterior || l.tipo != schema::TipoFolhaMensal) continue;
            // The role code is tested for empty because a missing role must not pick up rows that
            // have no item code.
            if (!hist.HistBaseInss.isEmpty() && l.hcodigo == hist.HistBaseInss) e.BaseMesAnterior += l.valor;
            if (!hist.HistBaseInss13.isEmpty() && l.hcodigo == hist.HistBaseInss13) e.Base13MesAnterior += l.valor;
        }
    }

    // SAL_FAM serves here as the number of a payroll item; zero means no item, and the percentage
    // stays unset.
    Pensao pensao{f.SAL_FAM, std::nullopt};
    if (f.SAL_FAM != 0) {
        // The number is padded to the form of the HCODIGO keys: 7 becomes "007". When the item is
        // not found the record is still written, without a percentage.
        const QString item = CompletaEsquerda(QString::number(f.SAL_FAM), 3, QLatin1Char('0'));
        const auto i = historicos.constFind(item);
        if (i != historicos.constEnd()) pensao.percentual = i->HPERC;
        else plat::showMessage(QStringLiteral("Historico nao cadastrado ") + item);
    }
    grava(grrf::GravaTip40(e, filial, f, pensao));
}

// Writes the record 10 of the current company and then its records 40, or only a message when
// nobody was dismissed in the month.
void GeradorGrrf::Execucao::Fol3751()
{
    plat::Table& cad = tabelas[kCadfun];
    // The index decides the order of the workers, and so the order of the records 40 in the file.
    cad.setIndexName(QStringLiteral("Pis_DataAdmis"));
    cad.open();
    // Kept in memory because the workers are gone through twice: once to decide whether the
    // company goes in, and once to write them.
    std::vector<Funcionario> funcionarios;
    for (cad.first(); !cad.eof(); cad.next()) funcionarios.push_back(Funcionario::le(cad));
    cad.close();

    bool algum = false;
    // The assignment inside the condition is intended: it keeps the result for the test after the
    // loop and stops at the first match.
    for (const Funcionario& f : funcionarios)
        if ((algum = demitido(f, true))) break;
    if (!algum) {
        plat::showMessage(QStringLiteral("Empresa sem funcionarios com movimento"));
        return;
    }

    // More than 12 characters is taken as a CNPJ. A shorter inscription is a CEI, padded on the
    // left to 14: "123456789012" becomes "00123456789012".
    const bool cnpj = filial.CGC.size() > 12;
    const QString cgc = cnpj ? filial.CGC : CompletaEsquerda(filial.CGC, 14, QLatin1Char('0'));
    // Keeps one grrf.db row per inscription; the records of the text file are written either way.
    bool repetida = false;
    for (const EmpresaDoArquivo& l : linhasGrrf) repetida = repetida || l.CGC == cgc;
    if (!repetida) linhasGrrf.push_back({cgc, filial.NOME, cnpj ? schema::InscricaoCnpj : schema::InscricaoCei});

    grava(grrf::GravaTip10(e, filial));
    // Counted only after the record 10 has been handed over; a total of zero makes GeraArquivo
    // drop the file.
    ++gravadas;
    // Must come before the loop below, which reads the maps it fills; a company left out above
    // does not pay for the query.
    leLancamentos();
    for (const Funcionario& f : funcionarios)
        if (demitido(f, false)) GravaTip40(f);
}

void GeradorGrrf::Execucao::gravaGrrfDb()
{
    const QString pasta = G().DiretorioEmpresaAtual;
    // The emptying and the new rows belong to one batch, so an error before commit() must not
    // leave the table half filled.
    plat::WriteBatch lote(pasta);
    plat::Table t(pasta, QStringLiteral("grrf.db"));
    t.open();
    t.emptyTable();
    for (const EmpresaDoArquivo& l : linhasGrrf) AcrescentaEmpresaDoArquivo(t, l);
    t.close();
    lote.commit();
}

bool GeradorGrrf::Gera(const FormularioGrrf& form)
{
    Execucao x;
    try {
        // Table and file errors are shown inside this call and come back as false; Recusa and
        // other exceptions pass through to the catch clauses below.
        const bool gerado = MostraErrosGeracao([&] {
            x.confere(form);
            if (!x.confereEmpresas(form)) return false;
            return GeraArquivo(ArquivoGrrf(), x.arquivo, form.empresas,
                               {[&] { x.grava(GravaTip00(x.e, x.responsavel)); }, [&](const EmpresaGrade& g) { x.empresa(g); },
                                [&] {
                                    x.grava(GravaTip90(x.e));
                                    // Closed once the last company has been written, before the
                                    // temporary file takes its final name.
                                    x.tabelas.fechaTodas();
                                },
                                [&] { return x.gravadas; }, {}});
        });
        if (!gerado) return false;
    } catch (const Recusa& r) {
        plat::showMessage(r.texto);
        return false;
    } catch (const std::exception& err) {
        // An amount out of the money range, for one: the previous file stays as it was.
        plat::showError(QString::fromStdString(err.what()));
        return false;
    }

    try {
        x.gravaGrrfDb();
    } catch (const plat::DbError& err) {
        // The text file is already in place, so the message says so and the run goes on.
        plat::showError(QStringLiteral("Arquivo ") + ArquivoGrrf() +
                        QStringLiteral(" gerado, mas as empresas nao foram gravadas em grrf.db: ") + err.text());
    }

    try {
        // Confirming a file to which no line was written leaves GRRF.RE empty. Cancel keeps an
        // existing one and does not change the result.
        if (PodeRegravar(ArquivoGrrfRe())) ArquivoSaida(ArquivoGrrfRe()).confirma();
    } catch (const ErroGeracao& err) {
        plat::showError(err.texto());
    }

    // Shown last, and only for a file that was written; the list was gathered in x.e during the
    // run.
    if (!x.e.negativos.isEmpty())
        plat::showWarning(QStringLiteral("Valores negativos gravados como zero:\n") + x.e.negativos.join(QLatin1Char('\n')));
    return true;
}

} // namespace grrf
