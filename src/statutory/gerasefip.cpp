/*
 * Builds the SEFIP text file of one payroll period for the companies ticked in a form.
 * GeradorSefip::Gera first validates the form and fixes the period from the logged company, then
 * examines the ticked companies for problems, and lastly hands GeraArquivo the callbacks that
 * write the header, the companies and the trailer. For a company, the employees and payroll rows
 * are loaded into memory before its records are written. The Estado object carries codes, totals
 * and one worker's amounts between steps: ProcFun fills the amounts, record 30 takes them, and
 * ProcMov writes the movements and zeroes them, so that order must hold for each worker.
 */
#include "gerasefip.h"

#include "data/controls/dbcontrols.h"

#include "data/db.h"
#include "data/dbstream.h"
#include "platform/encoding.h"
#include "platform/messages.h"
#include "platform/safefile.h"
#include "platform/winpath.h"
#include "schema/codigos.h"
#include "schema/papeis.h"
#include "domain/datas.h"
#include "domain/tentativas.h"
#include "domain/textos.h"
#include "shell/globais.h"
#include "statutory/arquivosaida.h"
#include "statutory/conferencia.h"
#include "statutory/fornecedor.h"
#include "statutory/geracao.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <initializer_list>

namespace sefip {
namespace {

// The user gave up (MudaChave said so): the run ends without a further message.
struct Parada {};

// The match is exact: a trailing blank or a lower-case letter is enough to miss, so callers pass
// codes already trimmed or normalised.
bool umDe(const QString& v, std::initializer_list<const char*> lista)
{
    for (const char* x : lista)
        if (v == QLatin1String(x)) return true;
    return false;
}

bool em(int v, std::initializer_list<int> lista) { return std::find(lista.begin(), lista.end(), v) != lista.end(); }

// Flags typed as one letter compare with trailing blanks ignored.
QString causa(const QString& t)
{
    QString r = t;
    while (!r.isEmpty() && r.back() == QLatin1Char(' ')) r.chop(1);
    return r;
}

bool dataDefinida(const QDate& d) { return !DataVazia(d); }

// "YYYYMM" of a set date; empty for none.
QString mesDe(const QDate& d) { return dataDefinida(d) ? AnoMesData(d) : QString(); }

// Empty text passes, because there is no character to refuse. Callers that need at least one digit
// test the size themselves, as confere does for the PIS; LeValoresEmpresa relies on the pass to
// accept a blank code.
bool soDigitos(const QString& t)
{
    // The comparison with '0' to '9' keeps out digits of other scripts, which QChar::isDigit would
    // accept.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// A date edit: empty (or the bare mask) is no date; anything else must be dd/mm/yyyy.
QDate leDataEdit(const QString& texto)
{
    // An empty optional means text that is not a date; an edit left blank gives a present optional
    // holding no date. Where a date is compulsory the caller must therefore still test isValid.
    const std::optional<QDate> d = DataDigitada(texto);
    if (!d) throw ErroGeracao(QLatin1Char('\'') + texto + QStringLiteral("' não é uma data válida"));
    return *d;
}

// An amount typed in the dialog, in the Brazilian form ("1.234,56", "1234,56"); empty is zero.
std::optional<Moeda> leValor(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) return Moeda(0);
    // The typed text is first turned into a plain number with a dot, and only then held against
    // the pattern: "1.234,56" has to arrive as "1234.56".
    const std::optional<QString> maquina = plat::typedNumberText(t);
    static const QRegularExpression forma(QStringLiteral("^-?\\d{1,13}(\\.\\d{1,4})?$"));
    // The pattern caps the amount at 13 integer digits and 4 decimals before Moeda reads it.
    // Returning no value, instead of zero, lets the caller tell a bad text from an empty one.
    if (!maquina || !forma.match(*maquina).hasMatch()) return std::nullopt;
    return Moeda::deTexto(*maquina);
}

// Causes that keep a worker who left before the period out of record 14. The list lacks N1 and N2,
// which the one for record 30 has, so a worker with either cause can have an address change
// reported and still be passed over for record 30.
const QSet<QString>& causasSaidaAnterior14()
{
    static const QSet<QString> s = {"H", "I", "I1", "I2", "I3", "I4", "J", "K", "L", "M", "N", "S", "S2", "S3", "U1", "U2", "U3"};
    return s;
}

// Read by foraDoPasseDireto. It is a list of its own, so a new cause has to be weighed for both
// this list and the one for record 14.
const QSet<QString>& causasSaidaAnterior30()
{
    static const QSet<QString> s = {"H", "I", "I1", "I2", "I3", "I4", "J", "K", "L", "M", "N", "N1", "N2",
                                    "S", "S2", "S3", "U1", "U2", "U3"};
    return s;
}

// A null destino marks a role that is looked up although its item is not kept. The code is held by
// address, so the table does not depend on the schema constants having been constructed before it.
struct Papel { const QString* codigo; const char* descricao; QString HistoricosSefip::*destino; };

// The roles looked up per company, in the order of their messages.
const Papel kPapeis[] = {
    {&schema::papel::SalarioFamilia, "Salario familia", &HistoricosSefip::HistSalarioFamilia},
    {&schema::papel::Inss, "Valor INSS Normal", &HistoricosSefip::HistInssNormal},
    {&schema::papel::Inss13, "INSS 13 Salario", &HistoricosSefip::HistInss13},
    {&schema::papel::BaseIrrf, "Vlr Base IRPF", nullptr},
    {&schema::papel::BaseIrrf13, "Base IRPF 13 ", nullptr},
    {&schema::papel::BaseIrrfFerias, "Base IRPF FERIAS", nullptr},
    {&schema::papel::BaseFgts, "Vlr Base FGTS", &HistoricosSefip::HistBaseFgts},
    {&schema::papel::BaseInss, "Vlr Base INSS", &HistoricosSefip::HistBaseInss},
    {&schema::papel::BaseInss13, "Vlr Base INSS 13", &HistoricosSefip::HistBaseInss13},
    {&schema::papel::CarneContribuinte, "Valor carne", nullptr},
    {&schema::papel::InssCarne, "Valor inss carne", nullptr},
};

// Shared by the check in problemasEmpresa and the stop in funcionario, so the user reads the same
// text in both cases.
QString TextoCargoNaoCadastrado(const FuncionarioSefip& f)
{
    return QStringLiteral("Cargo Nao Cadastrado no funcionário ") + f.f.CODFUN + QLatin1Char('-') + f.cargo;
}

// The bars keep neighbouring parts from running together: without them item "1" with a period
// starting in "12" and item "11" with one starting in "2" could give the same key.
QString chave(const QString& hcodigo, const QString& anoMes, const QString& tipo, const QString& codfun)
{
    return hcodigo + QLatin1Char('|') + anoMes + QLatin1Char('|') + tipo + QLatin1Char('|') + codfun;
}

} // namespace

QString ArquivoSefip() { return QStringLiteral("c:\\CAIXA\\SEFIP\\SEFIP.TXT"); }

// Returns an empty string on success, otherwise the message for the first bad field. Results are
// gathered in a local and copied out at the end, so a failure leaves both outputs untouched.
// Either pointer may be null, which makes the call a pure validation.
QString LeValoresEmpresa(const TextosValoresEmpresa& t, ValoresEmpresa* v, QString* tomador)
{
    const auto invalido = [](const char* rotulo, const QString& texto) {
        return QStringLiteral("Valor invalido em %1: %2").arg(QString::fromUtf8(rotulo), texto);
    };
    ValoresEmpresa r;
    // The order of this table is the order of checking, and so decides which field is named when
    // several are wrong.
    const struct { const char* rotulo; const QString* texto; Moeda ValoresEmpresa::*campo; } valores[] = {
        {"Deducao 13 Salario Licenca Maternidade", &t.ewLicMat, &ValoresEmpresa::ewLicMat},
        {"Receita Evento Desportivo/Patrocinio", &t.ewReceita, &ValoresEmpresa::ewReceita},
        {"Comercial. Producao Rural - Pessoa Fisica", &t.ewRurFis, &ValoresEmpresa::ewRurFis},
        {"Comercial. Producao Rural - Pessoa Juridica", &t.ewRurJur, &ValoresEmpresa::ewRurJur},
        {"Compensacao", &t.ewCompens, &ValoresEmpresa::ewCompens},
        {"Recol. Compet.Anterior - Vlr.INSS Folha", &t.ewAntINSS, &ValoresEmpresa::ewAntINSS},
        {"Recol. Compet.Anterior - Outras Entid. Folha", &t.ewAntOutFol, &ValoresEmpresa::ewAntOutFol},
        {"Recol. Compet.Anterior - Vlr.INSS Prod.Rural", &t.ewAntINSSRu, &ValoresEmpresa::ewAntINSSRu},
        {"Recol. Compet.Anterior - Outras Ent.Pr.Rural", &t.ewAntOutRur, &ValoresEmpresa::ewAntOutRur},
        {"Recol. Compet.Anterior - Receitas Desp/Patro", &t.ewAntReceit, &ValoresEmpresa::ewAntReceit},
        {"Parcelamento FGTS - Categorias 01,02,03 e 05", &t.ewParcFgts1, &ValoresEmpresa::ewParcFgts1},
        {"Parcelamento FGTS - Categoria  04", &t.ewParcFgts2, &ValoresEmpresa::ewParcFgts2},
        {"Parcelamento FGTS - (Deposito + JAM + Multa)", &t.ewParcFgtsT, &ValoresEmpresa::ewParcFgtsT},
        {"Vlr. Pago a Cooperativas de Trabalho", &t.ewVlrCoop, &ValoresEmpresa::ewVlrCoop},
    };
    for (const auto& x : valores) {
        const std::optional<Moeda> m = leValor(*x.texto);
        if (!m) return invalido(x.rotulo, *x.texto);
        r.*x.campo = *m;
    }
    // An empty type passes here; Continuar refuses it before calling.
    if (t.ewTipo.size() > 1) return invalido("Tipo - (E/P/A)", t.ewTipo);
    r.ewTipo = t.ewTipo;
    // The widths are upper limits. A shorter code is kept as typed, without padding: "123" in the
    // 11-wide field stays "123".
    const struct { const char* rotulo; const QString* texto; int largura; QString ValoresEmpresa::*campo; } codigos[] = {
        {"Processo", &t.ewProces, 11, &ValoresEmpresa::ewProces},
        {"Processo", &t.ewProces1, 4, &ValoresEmpresa::ewProces1},
        {"Vara/JCJ", &t.ewVara, 5, &ValoresEmpresa::ewVara},
    };
    for (const auto& x : codigos) {
        const QString c = x.texto->trimmed();
        if (c.size() > x.largura || !soDigitos(c)) return invalido(x.rotulo, *x.texto);
        r.*x.campo = c;
    }
    const struct { const char* rotulo; const QString* texto; QString ValoresEmpresa::*campo; } periodos[] = {
        {"Periodo Pleito Reclamatoria Trabalhista", &t.ewIniPerPle, &ValoresEmpresa::ewIniPerPle},
        {"Periodo Pleito Reclamatoria Trabalhista", &t.ewFimPerPle, &ValoresEmpresa::ewFimPerPle},
        {"Periodo Compensacao", &t.ewInipercom, &ValoresEmpresa::ewInipercom},
        {"Periodo Compensacao", &t.ewFimPerCom, &ValoresEmpresa::ewFimPerCom},
    };
    // A month typed with one digit (" 3/2012") is held as "03/2012".
    static const QRegularExpression mesAno(QStringLiteral("^(0?[1-9]|1[0-2])/(\\d{4})$"));
    for (const auto& x : periodos) {
        const QString p = x.texto->trimmed();
        // An untouched mask still holds its slash, so emptiness is judged by the digits. Such a
        // period keeps its default value and is not an error.
        if (SoNumeros(p).isEmpty()) continue;
        const auto m = mesAno.match(p);
        // The pattern also refuses impossible months: "13/2012" and "0/2012" both fail.
        if (!m.hasMatch()) return invalido(x.rotulo, *x.texto);
        r.*x.campo = CompletaEsquerda(m.captured(1), 2, QLatin1Char('0')) + QLatin1Char('/') + m.captured(2);
    }
    const QString tom = t.ewTomadComp.trimmed();
    // The size is tested before padding, so the stored code has at most three characters.
    if (tom.size() > 3) return invalido("Tom", t.ewTomadComp);
    if (v) *v = r;
    // Padded because passeTomadores compares it as text with COD_TOMAD: "7" typed here has to
    // become "007" to find its taker.
    if (tomador) *tomador = CompletaEsquerda(tom, 3, QLatin1Char('0'));
    return QString();
}

QString MsgTipoValoresVazio() { return QStringLiteral("Preencha o campo \"Tipo - (E/P/A)\" para continuar."); }

bool ValoresEmpresaControle::Continuar()
{
    // Tested apart from the other fields because LeValoresEmpresa takes an empty type as valid.
    if (textos.ewTipo.isEmpty()) {
        plat::showWarning(MsgTipoValoresVazio());
        return false;
    }
    // Only the message is wanted here. The texts are read again by Execucao::empresa, which is
    // where the values reach the file.
    const QString erro = LeValoresEmpresa(textos, nullptr, nullptr);
    if (!erro.isEmpty()) {
        plat::showError(erro);
        return false;
    }
    // Reached only when both checks pass; a refusal leaves the flag as it was.
    m_confirmou = true;
    return true;
}

// Reads the current row of the table and does not move it.
FuncionarioSefip FuncionarioSefip::le(plat::DataSet& t)
{
    FuncionarioSefip r;
    r.f = Funcionario::le(t);
    // Eleven digits with leading zeros make text order equal to numeric order: "123" becomes
    // "00000000123". The sort in leFuncionarios and the range test in naFaixa both depend on this.
    r.pis = CompletaEsquerda(r.f.NR_PIS, 11, QLatin1Char('0'));
    // This is the key looked up among the COD_CARGOS values, which are taken as stored; a position
    // matches only if its stored code has the same zeros.
    r.cargo = CompletaEsquerda(DigitosCampo(t.fieldByName(QStringLiteral("CARGO"))), 3, QLatin1Char('0'));
    r.ALT_CADAST = t.fieldByName(QStringLiteral("ALT_CADAST")).asString();
    r.INFSEFIPAN = t.fieldByName(QStringLiteral("INFSEFIPAN")).asString();
    r.VLRCONTINS = MoedaCampo(t.fieldByName(QStringLiteral("VLRCONTINS")));
    return r;
}

namespace {
// Decides whether a row fits the compact form: a six-character period that reads as a number, such
// as "200309" to 200309, and a one-character type. Rows are stored and searched by this same test,
// so changing it changes both sides together.
bool compacta(const QString& anoMes, const QString& tipo, qint32* periodo)
{
    // On this early return *periodo is not written, which is why callers set it to zero first.
    if (anoMes.size() != 6 || tipo.size() != 1) return false;
    bool ok = false;
    *periodo = anoMes.toInt(&ok);
    return ok && *periodo >= 0;
}
} // namespace

// The three stores must be emptied together: a row names its item by position in m_itens, so rows
// kept after that list is cleared would point at other items. leEmpresa calls this per company,
// since the keys do not say which company a row belongs to.
void LancamentosSefip::limpa()
{
    m_itens.clear();
    m_porFuncionario.clear();
    m_outras.clear();
}

// Searches only the compact rows; for a key that does not fit that form it gives null, and V and
// existe go on to m_outras. The pointer leads into a worker's vector, so it must not be kept
// across a later adiciona or limpa.
const LancamentosSefip::Linha* LancamentosSefip::acha(const QString& hcodigo, const QString& anoMes, const QString& tipo,
                                                      const QString& codfun) const
{
    qint32 periodo = 0;
    if (!compacta(anoMes, tipo, &periodo)) return nullptr;
    const qsizetype item = m_itens.indexOf(hcodigo);
    if (item < 0) return nullptr;
    const auto it = m_porFuncionario.constFind(codfun);
    if (it == m_porFuncionario.constEnd()) return nullptr;
    // A plain scan is enough because the hash has already narrowed the search to one worker's
    // rows.
    for (const Linha& l : *it)
        if (l.anoMes == periodo && l.item == item && l.tipo == tipo.at(0).unicode()) return &l;
    return nullptr;
}

// Stores one payroll row under item, period, type and worker. Compact keys go to the worker's
// vector, odd ones to m_outras under a text key.
void LancamentosSefip::adiciona(const QString& anoMes, const QString& tipo, const QString& hcodigo,
                                const QString& codfun, Moeda valor)
{
    qint32 periodo = 0;
    if (!compacta(anoMes, tipo, &periodo)) {
        // Inserting in the hash replaces an existing value, so the last row wins here as it does
        // in the compact store.
        m_outras.insert(chave(hcodigo, anoMes, tipo, codfun), valor);
        return;
    }
    // Rows keep the item's position in m_itens instead of its text. A code not met before is
    // appended, so positions already handed out stay valid.
    qsizetype item = m_itens.indexOf(hcodigo);
    if (item < 0) {
        m_itens << hcodigo;
        item = m_itens.size() - 1;
    }
    const char16_t t = tipo.at(0).unicode();
    std::vector<Linha>& linhas = m_porFuncionario[codfun];
    // A later row of the same key takes the place of the earlier one.
    for (Linha& l : linhas)
        if (l.anoMes == periodo && l.item == item && l.tipo == t) {
            l.valor = valor;
            return;
        }
    // The position is narrowed to 16 bits, so the list of distinct items must not pass 65536
    // entries, or acha would no longer find the later ones.
    linhas.push_back({periodo, t, quint16(item), valor});
}

Moeda LancamentosSefip::V(const QString& hcodigo, const QString& anoMes, const QString& tipo, const QString& codfun) const
{
    // An empty item stands for a role the company does not have, and counts as zero.
    if (hcodigo.isEmpty()) return Moeda(0);
    if (const Linha* l = acha(hcodigo, anoMes, tipo, codfun)) return l->valor;
    // A missing row also gives zero. Where a missing row and a row of zero must be told apart,
    // existe has to be asked.
    return m_outras.value(chave(hcodigo, anoMes, tipo, codfun), Moeda(0));
}

bool LancamentosSefip::existe(const QString& hcodigo, const QString& anoMes, const QString& tipo, const QString& codfun) const
{
    // True for a row whose value is zero as well. ProcFun needs that distinction before it
    // replaces an amount.
    return !hcodigo.isEmpty() && (acha(hcodigo, anoMes, tipo, codfun) || m_outras.contains(chave(hcodigo, anoMes, tipo, codfun)));
}

// One month's 13th-salary INSS base, taken from the "D" rows in the year of the period: with
// period "201205" and month 3 it reads "201203".
Moeda Decimo(const ContextoProcFun& c, const LancamentosSefip& l, const QString& codfun, int mes)
{
    return l.V(c.hist.HistBaseInss13, c.PeriodoFolha.left(4) + QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0')),
               QStringLiteral("D"), codfun);
}

QString ListaIndividual::arquivo(const QString& periodoFolha, const QString& tipoFolha)
{
    // The name joins period and payroll type: "201212" with type "D" gives 201212D.TXT in the
    // program's folder.
    return plat::programDir() + periodoFolha + tipoFolha + QStringLiteral(".TXT");
}

// Replaces the list with the codes in the file. A file that cannot be opened throws before the old
// codes are cleared.
void ListaIndividual::le(const QString& winPath)
{
    QFile arq(plat::hostPath(winPath));
    if (!arq.open(QIODevice::ReadOnly))
        throw ErroArquivo(QStringLiteral("Erro ao ler o arquivo ") + winPath + QStringLiteral(": ") + plat::deviceReason(arq));
    m_codigos.clear();
    // Splitting at the line feed and dropping a carriage return accepts both kinds of line ending.
    // The empty piece after a final line feed yields no code and is ignored.
    for (const QByteArray& linha : arq.readAll().split('\n')) {
        QByteArray x = linha;
        if (x.endsWith('\r')) x.chop(1);
        // A code written short ("7") names employee 000007 as well.
        const QString codigo = plat::fromCp1252(x.left(6)).trimmed();
        // Codes are completed the same way here and in PesqTexto, otherwise "7" in the file would
        // not meet "000007" in the table. Repeated lines collapse in the set.
        if (!codigo.isEmpty()) m_codigos.insert(schema::CompletaCodigo(schema::TipoCodigo::Funcionario, codigo));
    }
}

bool ListaIndividual::PesqTexto(const QString& codfun) const
{
    return m_codigos.contains(schema::CompletaCodigo(schema::TipoCodigo::Funcionario, codfun));
}

// Adds one worker's amounts to the state. RemuneracaoSem13, Remuneracao13 and Base13GPS are added
// to, not assigned, so they must be zero on entry; Fol3611, ProcMov and the early return of
// funcionario see to that. The early returns below separate groups of workers whose remuneration
// comes from different items.
void ProcFun(Estado& e, const ContextoProcFun& c, const LancamentosSefip& l, const FuncionarioSefip& fun)
{
    const Funcionario& f = fun.f;
    const QString& P = c.PeriodoFolha;
    const QString& C = c.Competencia;
    const QString& T = c.TipoFolha;
    const QString cod = f.CODFUN;
    const QString motivo = schema::movimentoComparado(f.CAUS_RESC);
    const HistoricosSefip& h = c.hist;
    const QString mesAfast = mesDe(f.DT_AFAST);
    // Periods compare as YYYYMM text, which sorts by date because the width is fixed: "200308" is
    // before "200309", and the 13th competence "200213" still falls before both.
    const bool antes200309 = C < QLatin1String("200309");
    const auto V = [&](const QString& item, const QString& anoMes, const QString& tipo) { return l.V(item, anoMes, tipo, cod); };

    // Assigned, so nothing carries over from another worker. For competences before 200309 the Q1
    // and Z1 movements add the month's INSS to it.
    e.ValorDescontado = fun.VLRCONTINS;
    if (motivo == QLatin1String("Q1") && AnoMesData(f.DT_AFAST) <= C && antes200309)
        e.ValorDescontado += V(h.HistInssNormal, C, T);
    if (motivo == QLatin1String("Z1") && AnoMesData(f.DT_RETORNO) <= C && antes200309)
        e.ValorDescontado += V(h.HistInssNormal, C, T);

    e.BaseCalculoINSS = Moeda(0);
    const int categoria = CategoriaSefip(f.VINCULO);
    // Outside a "D" payroll the competence equals the period, so this covers workers of categories
    // 1 and 4 who returned in the very month being reported.
    if (T != QLatin1String("D") && em(categoria, {1, 4}) && umDe(motivo, {"O1", "O2", "R", "Z2", "Z3", "Z4"}) &&
        AnoMesData(f.DT_RETORNO) == C && antes200309)
        e.BaseCalculoINSS += V(h.HistBaseInss, C, T);

    // Used for the 13th-salary base of the movement, together with a leave month equal to the
    // period. It differs from the list used further down for the remuneration.
    const bool demissao = umDe(motivo, {"I", "I1", "I2", "I3", "I4", "J", "K", "L", "S", "S2", "S3", "U1"});
    if (T == QLatin1String("D") || umDe(c.CodRecolhimento, {"130", "909"}) ||
        (umDe(c.CodRecolhimento, {"608", "910"}) && categoria == 2) || (mesAfast == P && demissao)) {
        // Left alone when none of the four cases holds; it then keeps the zero set after the
        // previous worker.
        e.Base13Movimento = Moeda(0);
        const int mesP = P.mid(4, 2).toInt();
        // Sums the "D" rows from January to the month of the period: "200305" adds months 01 to
        // 05. This is why leEmpresa reads the 13th-salary INSS base for the whole year.
        for (int m = 1; m <= mesP; ++m) e.Base13Movimento += Decimo(c, l, cod, m);
        // A termination pays its 13th salary in the month's own payroll, not in "D": the
        // movement's base carries that too.
        if (T != QLatin1String("D") && mesAfast == P && demissao) e.Base13Movimento += V(h.HistBaseInss13, P, T);
    }

    // These categories take their remuneration from the INSS bases instead of the FGTS base, and
    // return before the leave date is looked at.
    if (em(categoria, {5, 11, 13, 15})) {
        if (T != QLatin1String("D")) {
            e.RemuneracaoSem13 += V(h.HistBaseInss, P, T);
            e.Remuneracao13 += V(h.HistBaseInss13, P, QStringLiteral("D"));
        } else {
            e.Base13GPS += V(h.HistBaseInss13, P, QStringLiteral("D"));
        }
        return;
    }
    // A 13th-salary payroll adds only the GPS base, so the branches below deal with monthly
    // payrolls alone.
    if (T == QLatin1String("D")) {
        e.Base13GPS += V(h.HistBaseInss13, P, QStringLiteral("D"));
        return;
    }
    // The month's FGTS base as the remuneration: its 13th-salary pay goes with the 13th salary.
    const auto remuneracaoFgts = [&] {
        // The signed 13th-salary items move from one amount to the other without changing the
        // total. With an FGTS base of 3000 that includes 1000 of 13th salary, 2000 goes to
        // RemuneracaoSem13 and 1000 is added to the base of the "D" payroll in Remuneracao13.
        Moeda decimo;
        for (auto i = c.itens13.constBegin(); i != c.itens13.constEnd(); ++i)
            decimo += i.value() > 0 ? V(i.key(), P, T) : -V(i.key(), P, T);
        e.RemuneracaoSem13 += V(h.HistBaseFgts, P, T) - decimo;
        e.Remuneracao13 += V(h.HistBaseFgts, P, QStringLiteral("D")) + decimo;
    };
    // Workers whose leave falls in the period or earlier. The cause then decides between the INSS
    // bases and the FGTS calculation.
    if (dataDefinida(f.DT_AFAST) && mesAfast <= P) {
        // Not the same list as demissao: H and U2 are here and K is not, so a worker with K goes
        // to the FGTS calculation below.
        if (umDe(motivo, {"I", "I1", "I2", "I3", "I4", "J", "H", "L", "S", "S2", "S3", "U1", "U2"})) {
            e.RemuneracaoSem13 += V(h.HistBaseInss, P, T);
            // The 13th salary is read with the payroll's own type, not "D", because it was paid in
            // that month's payroll.
            e.Remuneracao13 += V(h.HistBaseInss13, P, T);
            if (motivo == QLatin1String("J") && c.mesDataFolha == 12) {
                // The 13th salary is what the INSS remuneration has above the FGTS base: 3000 less
                // 2000 leaves 1000. Without the test for the row, a missing FGTS base would count
                // as zero and turn the whole remuneration into 13th salary.
                if (l.existe(h.HistBaseFgts, P, T, cod)) e.Remuneracao13 = e.RemuneracaoSem13 - V(h.HistBaseFgts, P, T);
                // Comes after the subtraction on purpose: for a leave after day 20, an FGTS base
                // found in the "D" payroll replaces that result.
                if (f.DT_AFAST.day() > 20 && l.existe(h.HistBaseFgts, P, QStringLiteral("D"), cod))
                    e.Remuneracao13 = V(h.HistBaseFgts, P, QStringLiteral("D"));
                // Replaces the value set at the start, so VLRCONTINS does not count in this case.
                e.ValorDescontado = V(h.HistInssNormal, P, T) + V(h.HistInss13, P, T);
            }
        } else {
            remuneracaoFgts();
        }
        return;
    }
    // The worker left after the period but no later than the FGTS payment date: period "201205",
    // leave on 5 June, payment on 7 June. The listed causes report the INSS bases; a worker with
    // another cause returns with no remuneration added.
    if (dataDefinida(f.DT_AFAST) && mesAfast > P && dataDefinida(c.DataRecolFGTS) && f.DT_AFAST <= c.DataRecolFGTS) {
        if (umDe(motivo, {"I", "I1", "I2", "I3", "I4", "L"})) {
            e.RemuneracaoSem13 += V(h.HistBaseInss, P, T);
            e.Remuneracao13 += V(h.HistBaseInss13, P, T);
        }
        return;
    }
    // Workers with no leave date, or with one later than the cases above cover.
    remuneracaoFgts();
}

QDate DataLimiteMovimento(const QString& periodoFolha)
{
    const QDate primeiro(periodoFolha.left(4).toInt(), periodoFolha.mid(4, 2).toInt(), 1);
    // The seventh day of the following month: "201205" gives 7 June 2012, and "201212" rolls over
    // to 7 January 2013.
    return primeiro.addMonths(1).addDays(6);
}

// A leave in the period or earlier is written; a later one needs to fall by the limit date and
// have "S" in INFSEFIPAN. problemasEmpresa asks the same function, so the dates checked are those
// that will be written.
bool EscreveAfastamento(const QString& P, const FuncionarioSefip& fun)
{
    const QDate& d = fun.f.DT_AFAST;
    return dataDefinida(d) &&
           (AnoMesData(d) <= P || (d <= DataLimiteMovimento(P) && causa(fun.INFSEFIPAN) == QLatin1String("S")));
}

// Unlike a leave, a return is written only when it falls in the month of the period itself.
bool EscreveRetorno(const QString& P, const FuncionarioSefip& fun)
{
    return dataDefinida(fun.f.DT_RETORNO) && AnoMesData(fun.f.DT_RETORNO) == P;
}

// Returns up to two records for a worker, the leave ahead of the return; the tomador is null in
// the direct pass. Call it after record 30, since it ends by clearing the worker's amounts.
std::vector<QByteArray> ProcMov(Estado& e, const Filial& f, const FuncionarioSefip& fun, const TomadorDoFuncionario* tomador)
{
    std::vector<QByteArray> r;
    const Funcionario& u = fun.f;
    if (EscreveAfastamento(e.PeriodoFolha, fun)) r.push_back(GravTip32D(e, f, u, tomador));
    if (EscreveRetorno(e.PeriodoFolha, fun)) r.push_back(GravTip32R(e, f, u, tomador));
    // Must follow both record calls, which receive the state. Without it the next worker's
    // additions in ProcFun would start from this worker's amounts.
    e.RemuneracaoSem13 = e.Remuneracao13 = e.Base13GPS = e.ValorDescontado = e.BaseCalculoINSS = e.Base13Movimento = Moeda(0);
    return r;
}

// ---- The run ----

struct GeradorSefip::Execucao {
    explicit Execucao(const DialogoValores& d) : dialogo(d) {}

    // Held by reference: the dialog must outlive the run. Gera passes its own member, which does.
    const DialogoValores& dialogo;
    Estado e;
    ContextoProcFun ctx;
    // Both ends are padded to 11 digits by confere, as the employees' numbers are.
    QString PisInicial, PisFinal;
    bool RecolhimentoIndividual = false;
    QString CodResponsavel, TomadorCompensacao;
    // Set anew for each company from the dialog's answer; it decides on record 21, and on record
    // 12 except under code 904.
    bool ValoresEmpresaInformados = false;
    // Null until the generation sets it, and grava dereferences it without a test, so no record
    // may be written before that.
    std::unique_ptr<ArquivoSaida> arquivo;
    Responsavel responsavel;
    QStringList problemasResponsavel;   // listed with the companies' problems
    // Set by confere, which only tests that the file exists; confereEmpresas reads its contents.
    QString arquivoIndividual;

    // Per company.
    TabelasEmpresa tabelas{{QStringLiteral("FILIAL.db"), QStringLiteral("CADFUN.db"), QStringLiteral("FIXAOCOR.db"),
                            QStringLiteral("CARGOS.db"), QStringLiteral("TOMADOR.db"), QStringLiteral("FUNTOMAD.db"),
                            QStringLiteral("HISTFP.db")}};
    Filial filial;
    std::vector<FuncionarioSefip> funcionarios;      // in PIS and admission order
    // Maps CODFUN to a position in funcionarios, so it must be rebuilt whenever that vector is
    // reloaded or reordered.
    QHash<QString, int> porCodigo;
    QHash<QString, QString> ocorrenciaCargo;          // COD_CARGOS -> COD_OCORRE
    ListaIndividual listaIndividual;
    LancamentosSefip lancamentos;

    struct LinhaSefipDb { QString pasta; EmpresaDoArquivo linha; };
    // Gathered while the records are written and stored in SEFIP.db after the file is complete, so
    // a run that stops half-way records no company.
    std::vector<LinhaSefipDb> linhasSefipDb;
    QStringList puladas;
    // Counted after a company's records are written; a company that was passed over is not
    // included.
    int gravadas = 0;

    void grava(const QByteArray& l)
    {
        // An empty record means the writer had nothing to declare, and no blank line goes to the
        // file.
        if (!l.isEmpty()) arquivo->grava(l);
    }
    // Under these codes the company is walked taker by taker; under others, worker by worker.
    bool servicoTomador() const { return umDe(e.CodRecolhimento, {"150", "151", "155"}); }
    // The takers that get a record 20: with a retention, of the code's inscription type.
    bool tomadorEscrito(const Moeda& retencao, const QString& tipo) const
    {
        // This rule serves both problemasEmpresa and passeTomadores, which keeps the takers
        // checked equal to the takers written.
        if (retencao.zero()) return false;
        if (e.CodRecolhimento == QLatin1String("155")) return tipo == QLatin1String("2");
        if (umDe(e.CodRecolhimento, {"150", "151"})) return tipo == QLatin1String("1");
        return true;
    }

    // Plain text comparison, correct because the three values have 11 digits; both ends of the
    // range are included.
    bool naFaixa(const FuncionarioSefip& f) const { return f.pis >= PisInicial && f.pis <= PisFinal; }
    // The company totals: the PIS range, or the individual list when ticked.
    bool contaNosTotais(const FuncionarioSefip& f) const
    {
        return RecolhimentoIndividual ? listaIndividual.PesqTexto(f.f.CODFUN) : naFaixa(f);
    }
    // The employees walked for records 30: the PIS range bounds the walk, the list (when
    // ticked) selects within it.
    bool selecionado(const FuncionarioSefip& f) const
    {
        return naFaixa(f) && (!RecolhimentoIndividual || listaIndividual.PesqTexto(f.f.CODFUN));
    }
    // The direct pass passes over a worker who left before the period, and any worker with a
    // leave date in a 13th-salary payroll.
    bool foraDoPasseDireto(const FuncionarioSefip& f) const
    {
        if (!dataDefinida(f.f.DT_AFAST)) return false;
        // The period comparison is strict, so in a monthly payroll a worker who left within the
        // period is still walked and gets the leave declared.
        return ctx.TipoFolha == QLatin1String("D") ||
               (AnoMesData(f.f.DT_AFAST) < ctx.PeriodoFolha && causasSaidaAnterior30().contains(schema::movimentoComparado(f.f.CAUS_RESC)));
    }
    // The workers that get a record 14: an address change, unless they left before the period.
    bool escreveTip14(const FuncionarioSefip& f) const
    {
        // An individual run writes no address changes, whatever the list contains.
        if (RecolhimentoIndividual || !naFaixa(f) || causa(f.ALT_CADAST) != QLatin1String("E")) return false;
        return !(dataDefinida(f.f.DT_AFAST) && AnoMesData(f.f.DT_AFAST) < ctx.PeriodoFolha &&
                 causasSaidaAnterior14().contains(schema::movimentoComparado(f.f.CAUS_RESC)));
    }
    // The workers of the company that get a record 30: by service taker or directly.
    bool reportado(const FuncionarioSefip& f, const QSet<QString>& comTomador) const
    {
        // Lets the check foresee who will be in the file. For takers it is wider than the pass
        // itself, since it does not ask whether the worker's taker will be written.
        if (!selecionado(f)) return false;
        return servicoTomador() ? comTomador.contains(f.f.CODFUN) : !foraDoPasseDireto(f);
    }

    void confere(const FormularioSefip& form);
    void abreFilialLogada();
    QString motivoPulo(plat::Table& fil) const;
    bool confereEmpresas(const FormularioSefip& form);
    QStringList problemasEmpresa(const QString& pasta, const Filial& f, QStringList* semCalculo);
    void empresa(const EmpresaGrade& g);
    std::vector<FuncionarioSefip> leFuncionarios(plat::Table& cad);
    QHash<QString, QString> leOcorrencias(plat::Table& cargos);
    QHash<QString, int> itens13(plat::Table& fixa);
    void leEmpresa();
    void Fol3611();
    void passeTomadores();
    void passeDireto();
    void funcionario(const FuncionarioSefip& f, const TomadorDoFuncionario* t);
};

// The workers with service-taker rows in the period.
static QSet<QString> ComTomador(const QString& pasta, const QString& periodo)
{
    QSet<QString> r;
    // Opens its own query on the folder given, because the check runs before tabelas is pointed at
    // the company.
    plat::Query q(pasta);
    q.setSql(QStringLiteral("SELECT DISTINCT CODFUN FROM FUNTOMAD WHERE ANOMES = :p"));
    q.setParam(QStringLiteral("p"), periodo);
    q.open();
    for (q.first(); !q.eof(); q.next()) r.insert(q.fieldByName(QStringLiteral("CODFUN")).asString());
    return r;
}

GeradorSefip::GeradorSefip(DialogoValores dialogo) : m_dialogo(std::move(dialogo)) {}
GeradorSefip::~GeradorSefip() = default;

// The logged company's branch fixes period, payroll type and competence for the whole run;
// motivoPulo later leaves out companies that differ from it in period or type.
void GeradorSefip::Execucao::abreFilialLogada()
{
    const QString pasta = G().DiretorioEmpresaAtual;
    plat::Table fil(pasta, QStringLiteral("FILIAL.db"));
    fil.open();
    PosicionaFilial(fil, G().CodigoEmpresaAtual);
    const QDate dataFolha = fil.fieldByName(QStringLiteral("DATA_FOLHA")).asDate();
    ctx.PeriodoFolha = AnoMesData(dataFolha);
    ctx.mesDataFolha = dataFolha.month();
    ctx.TipoFolha = fil.fieldByName(QStringLiteral("TIPO_FOL")).asString();
    // A "D" payroll is declared as month 13: period "201212" becomes competence "201213". For
    // other payrolls the two are equal.
    ctx.Competencia = ctx.TipoFolha == QLatin1String("D") ? ctx.PeriodoFolha.left(4) + QStringLiteral("13") : ctx.PeriodoFolha;
}

// Validates the form and fills the run's state, throwing at the first refusal. The branch is read
// first because the competence rules and the name of the individual list depend on it.
void GeradorSefip::Execucao::confere(const FormularioSefip& form)
{
    abreFilialLogada();
    const auto recusa = [](const QString& t) { throw ErroGeracao(t); };

    const QString codRecol = form.evCod_Recol.trimmed();
    e.DataRecolFGTS = leDataEdit(form.evDtaPagFGTS);
    if (codRecol == QLatin1String("906")) recusa(QStringLiteral("Recolhimento so pode ser cadastrado no SEFIP"));
    e.DataRecolINSS = leDataEdit(form.evDtaPagINSS);

    CodResponsavel = schema::CompletaCodigo(schema::TipoCodigo::Responsavel, form.evCod_Res);
    const std::optional<Responsavel> r = ResponsavelCadastrado(CodResponsavel);
    if (!r) recusa(QStringLiteral("Empresa responsavel, ") + CodResponsavel + QStringLiteral(" não localizada!"));
    // recusa throws, so r holds a value once this line is reached.
    responsavel = *r;
    problemasResponsavel = ProblemasResponsavel(CodResponsavel, responsavel);

    // The typed values.
    // The sets of the layout: remittance 1 (GFIP) or 3 (DERF); FGTS indicator 1 to 3 (on
    // time, late, late under inspection), 5 or 6 (individualization); modality blank, 1 or 9.
    const QString remessa = form.evTipo_Remes;
    // The size test is needed beside contains, which would also accept empty text or the whole
    // "13".
    if (remessa.trimmed().size() != 1 || !QStringLiteral("13").contains(remessa.trimmed()))
        recusa(QStringLiteral("Tipo Remessa deve ser 1 ou 3!"));
    const QString indFgts = form.evInd_FGTS.trimmed();
    if (indFgts.size() != 1 || !QStringLiteral("12356").contains(indFgts))
        recusa(QStringLiteral("Ind. Recolhimento FGTS deve ser 1, 2, 3, 5 ou 6!"));
    const QString indInss = form.evInd_INSS.trimmed();
    if (indInss.size() != 1 || !QStringLiteral("123").contains(indInss))
        recusa(QStringLiteral("Ind. Recol. INSS deve ser 1, 2 ou 3!"));
    const QString modalidade = form.evModalidade.trimmed();
    if (modalidade.size() > 1 || (!modalidade.isEmpty() && !QStringLiteral("19").contains(modalidade)))
        recusa(QStringLiteral("Modal deve ser branco, 1 ou 9!"));
    if (codRecol.size() != 3 || !soDigitos(codRecol)) recusa(QStringLiteral("Cod. Recolhimento deve ter 3 digitos!"));
    // leDataEdit accepts a blank date; only here, once the indicator and the code are known, does
    // the absence of one become an error.
    if ((indFgts == QLatin1String("2") || umDe(codRecol, {"640", "145", "345"})) && !e.DataRecolFGTS.isValid())
        recusa(QStringLiteral("Informe a Data Recolhimento FGTS!"));
    if (indInss == QLatin1String("2") && !e.DataRecolINSS.isValid()) recusa(QStringLiteral("Informe a Data Recol. INSS!"));
    for (const QString* pis : {&form.ePisInicial, &form.ePisFinal}) {
        const QString t = pis->trimmed();
        // The emptiness test is separate because soDigitos is true for empty text.
        if (t.isEmpty() || t.size() > 11 || !soDigitos(t)) recusa(QStringLiteral("Pis deve ter ate 11 digitos: ") + *pis);
    }
    PisInicial = CompletaEsquerda(form.ePisInicial.trimmed(), 11, QLatin1Char('0'));
    PisFinal = CompletaEsquerda(form.ePisFinal.trimmed(), 11, QLatin1Char('0'));

    e.CnpjFornecedor = CnpjFornecedor();
    if (!CnpjFornecedorValido(e.CnpjFornecedor))
        recusa(QStringLiteral("CnpjFornecedor de ") + plat::installDir() +
               QStringLiteral("ParamFolha.ini ([Tovian]) deve ter os 14 digitos do CNPJ do fornecedor do programa!"));

    RecolhimentoIndividual = form.chkwRecIndiv;
    if (RecolhimentoIndividual) {
        arquivoIndividual = ListaIndividual::arquivo(ctx.PeriodoFolha, ctx.TipoFolha);
        if (!plat::fileExists(arquivoIndividual))
            recusa(QStringLiteral("Arquivo ") + arquivoIndividual + QStringLiteral(" nao encontrado!"));
    }

    // The competence.
    const QString& comp = ctx.Competencia;
    const QString ano = comp.left(4), mes = comp.right(2);
    if (ano < QLatin1String("1967")) recusa(QStringLiteral("Ano de Recolhimento Menor que 1967!"));
    if (mes == QLatin1String("13") && ano < QLatin1String("1998"))
        recusa(QStringLiteral("Nao Pode ser informada competencia 13 para ano menor que  1998!"));
    if (mes == QLatin1String("13") &&
        umDe(codRecol, {"130", "145", "307", "317", "327", "337", "345", "640", "650", "660", "904", "909", "911", "211"}))
        recusa(QStringLiteral("Codigo de Recolhimento invalido para a competencia 13!"));
    // The text comparison also places a 13th competence correctly: "199813" comes after "199810"
    // and is allowed, while "199713" comes before it and is refused.
    if (comp < QLatin1String("199810") && umDe(codRecol, {"903", "904", "905", "907", "908", "909", "910"}))
        recusa(QStringLiteral("Codigo do recolhimento invalido para o mes/ano menor que 10/1998!"));
    if (comp < QLatin1String("200003") && codRecol == QLatin1String("911"))
        recusa(QStringLiteral("Codigo do recolhimento invalido para esta mes/ano menor que 03/2000!"));
    if (codRecol == QLatin1String("640") && comp < QLatin1String("198810"))
        recusa(QStringLiteral("Codigo do recolhimento invalido para mes/ano menor que 10/1988!"));

    // Each selected company's folder and branch table.
    for (const EmpresaGrade& g : form.empresas) {
        if (!g.Selecionada) continue;
        const QString pasta = PastaEmpresa(g.Diretorio);
        const QString nome = NomeEmpresa(g);
        if (!plat::dirExists(pasta)) recusa(QStringLiteral("Pasta da empresa ") + nome + QStringLiteral(" nao encontrada: ") + pasta);
        try {
            // Opening the table now reports an unreadable company before anything is written,
            // under the company's name.
            plat::Table fil(pasta, QStringLiteral("FILIAL.db"));
            fil.open();
        } catch (const plat::DbError& x) {
            recusa(QStringLiteral("Empresa ") + nome + QStringLiteral(": ") + x.text());
        }
    }

    // From here on the state holds the trimmed form values. motivoPulo compares the companies with
    // these copies, so they must be set before confereEmpresas runs.
    e.Competencia = ctx.Competencia;
    e.PeriodoFolha = ctx.PeriodoFolha;
    e.TipoFolha = ctx.TipoFolha;
    e.CodRecolhimento = ctx.CodRecolhimento = codRecol;
    e.TipoRemessa = remessa.trimmed();
    e.IndRecolFGTS = indFgts;
    e.Modalidade = modalidade;
    e.IndRecolINSS = indInss;
    e.CBOAntigo = form.chkwCBOAntigo ? QStringLiteral("S") : QStringLiteral("N");
    ctx.DataRecolFGTS = e.DataRecolFGTS;
}

// Loads the whole table, for the check and for the generation alike, in the order in which the
// workers will be written.
std::vector<FuncionarioSefip> GeradorSefip::Execucao::leFuncionarios(plat::Table& cad)
{
    if (!cad.active()) cad.open();
    std::vector<FuncionarioSefip> r;
    for (cad.first(); !cad.eof(); cad.next()) r.push_back(FuncionarioSefip::le(cad));
    // The order of the index "Pis_DataAdmis".
    std::stable_sort(r.begin(), r.end(), [](const FuncionarioSefip& a, const FuncionarioSefip& b) {
        if (a.pis != b.pis) return a.pis < b.pis;
        // A missing admission date counts as day 0 and comes ahead of real dates. Full ties keep
        // the table's order because the sort is stable.
        return (a.f.DT_ADMIS.isValid() ? a.f.DT_ADMIS.toJulianDay() : 0) < (b.f.DT_ADMIS.isValid() ? b.f.DT_ADMIS.toJulianDay() : 0);
    });
    return r;
}

QHash<QString, QString> GeradorSefip::Execucao::leOcorrencias(plat::Table& cargos)
{
    if (!cargos.active()) cargos.open();
    QHash<QString, QString> r;
    // If a position code appears twice, the later row replaces the earlier one.
    for (cargos.first(); !cargos.eof(); cargos.next())
        r.insert(cargos.fieldByName(QStringLiteral("COD_CARGOS")).asString(),
                 cargos.fieldByName(QStringLiteral("COD_OCORRE")).asString());
    return r;
}

// Loads the current company's workers, positions and payroll rows. It needs tabelas pointing at
// the company, the branch row in place for HISTSALMAT, and ctx.hist and ctx.itens13 already
// filled, since the queries are built from them.
void GeradorSefip::Execucao::leEmpresa()
{
    funcionarios = leFuncionarios(tabelas[QStringLiteral("CADFUN.db")]);
    porCodigo.clear();
    // Done after the load because the positions refer to the sorted order.
    for (int i = 0; i < int(funcionarios.size()); ++i) porCodigo.insert(funcionarios[size_t(i)].f.CODFUN, i);
    ocorrenciaCargo = leOcorrencias(tabelas[QStringLiteral("CARGOS.db")]);

    // The rows of the items the amounts read. Only the 13th-salary INSS base is asked for in
    // other months than the period's and the competence's (its months up to the period's);
    // every other item is read in those two months alone, which spares a large company's
    // other eleven months of rows.
    const HistoricosSefip& h = ctx.hist;
    const QString salMat = tabelas[QStringLiteral("FILIAL.db")].fieldByName(QStringLiteral("HISTSALMAT")).asString();
    QStringList doAno;
    if (!h.HistBaseInss13.isEmpty()) doAno << h.HistBaseInss13;
    QStringList doMes;
    QStringList doMesTodos{h.HistSalarioFamilia, h.HistInssNormal, h.HistInss13, h.HistBaseFgts, h.HistBaseInss, salMat};
    doMesTodos << ctx.itens13.keys();
    // Drops empty roles and repeated items. An item already read for the whole year is left out as
    // well, since its two months are covered by that read.
    for (const QString& c : doMesTodos)
        if (!c.isEmpty() && !doAno.contains(c) && !doMes.contains(c)) doMes << c;
    lancamentos.limpa();
    const QString ano = ctx.PeriodoFolha.left(4);
    // Read as they come, never held as a whole result.
    const auto le = [&](const QStringList& itens, const QString& condicao, std::vector<std::pair<QString, QVariant>> parametros) {
        // An empty list would produce "IN ()", which is not valid SQL, and there would be nothing
        // to read anyway.
        if (itens.isEmpty()) return;
        QStringList marcas;
        for (int i = 0; i < itens.size(); ++i) {
            // Each item gets a parameter of its own, :h0, :h1 and so on, so the codes do not go
            // into the SQL text.
            marcas << QStringLiteral(":h%1").arg(i);
            parametros.emplace_back(QStringLiteral("h%1").arg(i), itens[i]);
        }
        parametros.emplace_back(QStringLiteral("ano"), ano);
        plat::forEachQueryRow(tabelas.pasta(),
                              QStringLiteral("SELECT OCORRANO, OCORRMES, TIPOFOLHA, HCODIGO, CODFUN, VALOR FROM OCORRENC "
                                             "WHERE OCORRANO = :ano AND HCODIGO IN (") +
                                  marcas.join(QLatin1Char(',')) + QLatin1Char(')') + condicao,
                              parametros, [&](const std::vector<QVariant>& v) {
                                  lancamentos.adiciona(v[0].toString() + v[1].toString(), v[2].toString(), v[3].toString(),
                                                       v[4].toString(), Moeda::deDouble(v[5].toDouble()));
                              });
    };
    le(doAno, QString(), {});
    // In a monthly payroll both parameters name the same month; for a "D" payroll of period
    // "201212" they are "12" and "13".
    le(doMes, QStringLiteral(" AND OCORRMES IN (:mes, :mescomp)"),
       {{QStringLiteral("mes"), ctx.PeriodoFolha.mid(4, 2)}, {QStringLiteral("mescomp"), ctx.Competencia.mid(4, 2)}});
}

// An empty result means the company takes part; otherwise it is the first difference found. Both
// the check and the generation use it, so a company left out of one is left out of the other. It
// relies on the codes that confere stored.
QString GeradorSefip::Execucao::motivoPulo(plat::Table& fil) const
{
    const QString tipoFol = fil.fieldByName(QStringLiteral("TIPO_FOL")).asString();
    const QString rfgts = fil.fieldByName(QStringLiteral("COD_RFGTS")).asString();
    const QString modal = fil.fieldByName(QStringLiteral("MODALIDADE")).asString();
    const QString periodo = AnoMesData(fil.fieldByName(QStringLiteral("DATA_FOLHA")).asDate());
    QString motivo;
    if (schema::filialExcluidaDosArquivos(tipoFol)) motivo = QStringLiteral("tipo de folha E");
    else if (rfgts.trimmed() != e.CodRecolhimento) motivo = QStringLiteral("codigo de recolhimento FGTS \"%1\" diferente de %2").arg(rfgts, e.CodRecolhimento);
    else if (modal.trimmed() != e.Modalidade) motivo = QStringLiteral("modalidade \"%1\" diferente de \"%2\"").arg(modal, e.Modalidade);
    else if (periodo != ctx.PeriodoFolha) motivo = QStringLiteral("periodo da folha %1 diferente de %2").arg(periodo, ctx.PeriodoFolha);
    else if (tipoFol != ctx.TipoFolha) motivo = QStringLiteral("tipo de folha \"%1\" diferente de \"%2\"").arg(tipoFol, ctx.TipoFolha);
    return motivo;
}

// Foresees what would go wrong in the company's records and returns it as texts, without writing.
// Workers who can be calculated but have no calculation in the period go to semCalculo instead,
// separate from the problems.
QStringList GeradorSefip::Execucao::problemasEmpresa(const QString& pasta, const Filial& fil, QStringList* semCalculo)
{
    QStringList r;
    try {
        // Called for its exception alone; the value is built again when the record is written.
        CampoRat(e, fil);
    } catch (const ErroGeracao& x) {
        r << x.texto();
    }
    plat::Table cad(pasta, QStringLiteral("CADFUN.db"));
    plat::Table cargos(pasta, QStringLiteral("CARGOS.db"));
    const std::vector<FuncionarioSefip> fs = leFuncionarios(cad);
    const QHash<QString, QString> ocorrencias = leOcorrencias(cargos);
    const QSet<QString> comTomador = ComTomador(pasta, ctx.PeriodoFolha);
    const QSet<QString> calculados = CalculadosNoPeriodo(pasta, ctx.PeriodoFolha, ctx.TipoFolha);
    const bool semDatas = e.CodRecolhimento == QLatin1String("640");
    for (const FuncionarioSefip& f : fs) {
        // Workers who will have no record 30 are not examined here, so their bad data does not
        // hold up the file.
        if (!reportado(f, comTomador) || !EscreveTip30(e, f.f)) continue;
        const QString quem = f.f.CODFUN + QStringLiteral(" - ") + f.f.NOME;
        if (f.f.calculavel && !calculados.contains(f.f.CODFUN)) *semCalculo << quem;
        // Record 30 takes its occurrence from the position: without it the worker would be
        // left out of a file that says it is complete.
        if (!ocorrencias.contains(f.cargo)) {
            r << TextoCargoNaoCadastrado(f);
        } else {
            try {
                // Again only the exception matters: an occurrence that cannot be formed becomes a
                // problem in the list instead of stopping the check.
                CampoOcorrencia(f.f, Cargo{ocorrencias.value(f.cargo), f.cargo});
            } catch (const ErroGeracao& x) {
                r << x.texto();
            }
        }
        const int cat = CategoriaSefip(f.f.VINCULO);
        DatasTrabalhador d;
        d.dono = DonoFuncionario(f.f.CODFUN, f.f.NOME);
        d.exigeAdmissao = CategoriaComAdmissao(cat);
        d.exigeNascimento = !semDatas && CategoriaComNascimento(cat);
        // The dates are handed over only where the category or the code calls for them, so a
        // missing birth date under code 640 raises nothing.
        if (d.exigeAdmissao) d.admissao = f.f.DT_ADMIS;
        if (d.exigeNascimento) d.nascimento = f.f.DT_NASC;
        if (!semDatas && CategoriaComOpcao(cat)) d.opcao = f.f.DT_OPCAO;
        d.afastamento = f.f.DT_AFAST;
        d.retorno = f.f.DT_RETORNO;
        // The same two functions decide in ProcMov, so the flags tell whether a leave or return
        // record will really follow.
        d.escreveAfastamento = EscreveAfastamento(ctx.PeriodoFolha, f);
        d.escreveRetorno = EscreveRetorno(ctx.PeriodoFolha, f);
        r << ProblemasDatas(d, ctx.PeriodoFolha);
        r << ProblemaPis(d.dono, f.pis) << ProblemaNome(d.dono, f.f.NOME);
    }
    // Record 14 repeats the worker's PIS and name, and declares the new address.
    for (const FuncionarioSefip& f : fs) {
        // A separate loop because record 14 has its own selection: a worker without a record 30
        // may still have an address change to declare.
        if (!escreveTip14(f)) continue;
        const QString dono = DonoFuncionario(f.f.CODFUN, f.f.NOME);
        r << ProblemaPis(dono, f.pis) << ProblemaNome(dono, f.f.NOME)
          << ProblemasEndereco(dono, "14", {f.f.ENDERECO, f.f.BAIRRO, f.f.CEP, f.f.CIDADE, f.f.UF});
    }
    // The taker's inscription goes into its records 20 and 21 and its workers' 30 and 32.
    if (servicoTomador()) {
        plat::Table tom(pasta, QStringLiteral("TOMADOR.db"));
        tom.open();
        for (tom.first(); !tom.eof(); tom.next()) {
            const Tomador t = Tomador::le(tom);
            if (!tomadorEscrito(MoedaCampo(tom.fieldByName(QStringLiteral("RETENCAO"))), t.TIPO)) continue;
            r << ProblemaInscricao(QStringLiteral("tomador %1 - %2").arg(tom.fieldByName(QStringLiteral("COD_TOMAD")).asString(), t.NOME),
                                   t.TIPO, t.CGC);
        }
    }
    return r;
}

// Examines the ticked companies before the file is begun and returns whether the run may go on.
bool GeradorSefip::Execucao::confereEmpresas(const FormularioSefip& form)
{
    // Read before the first company because selecionado consults the list while the problems are
    // gathered.
    if (RecolhimentoIndividual) listaIndividual.le(arquivoIndividual);
    ConferenciaEmpresas conferencia(problemasResponsavel);
    for (const EmpresaGrade& g : form.empresas) {
        if (!g.Selecionada) continue;
        EmpresaConferida c{NomeEmpresa(g), PastaEmpresa(g.Diretorio), {}};
        plat::Table fil(c.pasta, QStringLiteral("FILIAL.db"));
        PosicionaFilial(fil, G().CodigoEmpresaAtual);
        // Not listed here: empresa finds the same reason again and records it in puladas for the
        // final message.
        if (!motivoPulo(fil).isEmpty()) continue;
        const Filial fl = Filial::le(fil);
        const QStringList problemas = problemasEmpresa(c.pasta, fl, &c.semCalculo);
        conferencia.entra(c, fl, problemas);
    }
    return conferencia.conclui(QStringLiteral("SEFIP"), ctx.PeriodoFolha);
}

// Handles one ticked company from its branch to its last record. The steps build on each other:
// tables, branch, dialog values, payroll items, rows in memory, and then the records.
void GeradorSefip::Execucao::empresa(const EmpresaGrade& g)
{
    const QString nome = NomeEmpresa(g);
    tabelas.aponta(PastaEmpresa(g.Diretorio));
    plat::Table& fil = tabelas[QStringLiteral("FILIAL.db")];
    PosicionaFilial(fil, G().CodigoEmpresaAtual);
    const QString motivo = motivoPulo(fil);
    if (!motivo.isEmpty()) {
        puladas << nome + QStringLiteral(": ") + motivo;
        return;
    }
    filial = Filial::le(fil);

    // The values dialog.
    const RespostaValores resp = dialogo(g);
    // The texts are validated here whether or not the dialog was confirmed; a bad one stops the
    // whole generation.
    const QString erro = LeValoresEmpresa(resp.textos, &e.valores, &TomadorCompensacao);
    if (!erro.isEmpty()) throw ErroGeracao(erro);
    ValoresEmpresaInformados = resp.confirmou;

    // The fixed roles; a missing one stands for no item.
    plat::Table& fixa = tabelas[QStringLiteral("FIXAOCOR.db")];
    fixa.open();
    // Starts from empty roles so that no item of the previous company can remain.
    ctx.hist = HistoricosSefip();
    for (const Papel& p : kPapeis) {
        // Looked up even when destino is null, since the call deals with the message for a missing
        // role; the item found is then dropped.
        const QString item = HistoricoPapel(fixa, *p.codigo, QLatin1String(p.descricao));
        if (p.destino) ctx.hist.*p.destino = item;
    }

    ctx.itens13 = itens13(fixa);

    // Must come after the roles and the 13th-salary items, which determine the rows it reads.
    leEmpresa();
    Fol3611();
    ++gravadas;
}

// Gives the items that remuneracaoFgts takes out of the month's FGTS base, each with +1 or -1 for
// its sign. The caller must have opened fixa already.
QHash<QString, int> GeradorSefip::Execucao::itens13(plat::Table& fixa)
{
    // The 13th-salary advance is found by its role, without a message when the company has
    // none (it then pays no advance outside the 13th-salary payroll).
    QString adiantamento;
    if (fixa.findKey({{QStringLiteral("FCODIGO"), schema::papel::Adiantamento13Pago}}))
        adiantamento = fixa.fieldByName(QStringLiteral("FHISTORICO")).asString();
    QHash<QString, int> r;
    plat::Table& hist = tabelas[QStringLiteral("HISTFP.db")];
    if (!hist.active()) hist.open();
    for (hist.first(); !hist.eof(); hist.next()) {
        const QString item = hist.fieldByName(QStringLiteral("HCODIGO")).asString();
        const qint64 inss = hist.fieldByName(QStringLiteral("HFLAGINPS")).asInteger();
        const qint64 tipo = hist.fieldByName(QStringLiteral("HPRODESC")).asInteger();
        // As the calculation adds an item to the FGTS base: FGTS incidence, INSS incidence of
        // none, the month or the 13th salary, with the sign of its kind.
        if (hist.fieldByName(QStringLiteral("HFLAGFGTS")).asInteger() <= 0 || inss < 0 || inss > 2 || tipo < 0 || tipo > 1)
            continue;
        // Flag 2 marks an item of the 13th salary; the advance is taken whatever its INSS flag.
        // HPRODESC 1 adds to the base and 0 subtracts from it.
        if (inss == 2 || (!adiantamento.isEmpty() && item == adiantamento)) r.insert(item, tipo == 1 ? 1 : -1);
    }
    return r;
}

// Writes the company's records in order: 10, then 12 where due, the 14s, and then the takers or
// workers. The totals are computed first because the state is passed to record 10.
void GeradorSefip::Execucao::Fol3611()
{
    // The state outlives the company, so totals left by the previous one have to be cleared.
    e.SalarioFamiliaEmpresa = e.SalarioMaternidadeEmpresa = Moeda(0);
    // Stays false until the first written taker is finished; passeTomadores then sets it for the
    // takers that follow.
    e.SalFamInformado = false;
    e.RemuneracaoSem13 = e.Remuneracao13 = e.Base13GPS = e.ValorDescontado = e.BaseCalculoINSS = e.Base13Movimento = Moeda(0);
    const QString& P = ctx.PeriodoFolha;

    const QSet<QString> comTomador = ComTomador(tabelas.pasta(), P);

    // Company totals over the reported employees.
    const QString salMat = tabelas[QStringLiteral("FILIAL.db")].fieldByName(QStringLiteral("HISTSALMAT")).asString();
    for (const FuncionarioSefip& f : funcionarios) {
        // Under a taker code only workers with taker rows count, and under other codes only those
        // without, so the totals follow the way the company is being declared.
        if (servicoTomador() != comTomador.contains(f.f.CODFUN) || !contaNosTotais(f)) continue;
        e.SalarioFamiliaEmpresa += lancamentos.V(ctx.hist.HistSalarioFamilia, P, ctx.TipoFolha, f.f.CODFUN);
        if (schema::mesmoCodigoMovimento(f.f.CAUS_RESC, QStringLiteral("Q1")))
            e.SalarioMaternidadeEmpresa += lancamentos.V(salMat, P, ctx.TipoFolha, f.f.CODFUN);
    }

    linhasSefipDb.push_back({tabelas.pasta(), {CompletaEsquerda(filial.CGC, 14, QLatin1Char('0')), filial.NOME,
                                               TipoInscricaoTip10(filial.CGC)}});

    grava(GravaTip10(e, filial));
    // Code 904 calls for record 12 even when the dialog was not confirmed.
    if (ValoresEmpresaInformados || e.CodRecolhimento == QLatin1String("904")) grava(GravaTip12(e, filial));

    for (const FuncionarioSefip& f : funcionarios)
        if (escreveTip14(f)) grava(GravaTip14(e, filial, f.f));

    if (servicoTomador()) passeTomadores();
    else passeDireto();
}

// Writes record 30 and the movements of one worker; t is null in the direct pass. Each way out
// without an exception leaves the worker's amounts at zero.
void GeradorSefip::Execucao::funcionario(const FuncionarioSefip& f, const TomadorDoFuncionario* t)
{
    const auto cargo = ocorrenciaCargo.constFind(f.cargo);
    // The checks refused a missing position; one removed since then stops the file.
    if (cargo == ocorrenciaCargo.constEnd()) throw ErroGeracao(TextoCargoNaoCadastrado(f));
    // Run for a taker's worker too: the values below replace three amounts, but ValorDescontado,
    // Base13GPS and Base13Movimento still come from here.
    ProcFun(e, ctx, lancamentos, f);
    if (t) {
        // Under a taker the worker's amounts are those of the taker's row, so that a worker at
        // two takers is declared once in all.
        e.RemuneracaoSem13 = t->linha.VALOR;
        e.Remuneracao13 = t->linha.VALOR13;
        e.BaseCalculoINSS = t->linha.VALORAFAST;
    }
    const QByteArray l30 = GravaTip30(e, filial, f.f, Cargo{cargo.value(), f.cargo}, t);
    if (l30.isEmpty()) {
        // No record 30, so no movement of the worker either.
        e.RemuneracaoSem13 = e.Remuneracao13 = e.Base13GPS = e.ValorDescontado = e.BaseCalculoINSS = e.Base13Movimento = Moeda(0);
        return;
    }
    grava(l30);
    for (const QByteArray& l : ProcMov(e, filial, f, t)) grava(l);
}

void GeradorSefip::Execucao::passeDireto()
{
    for (const FuncionarioSefip& f : funcionarios)
        if (selecionado(f) && !foraDoPasseDireto(f)) funcionario(f, nullptr);
}

// Walks the takers by inscription and, inside each, its workers of the period. A worker with rows
// at two takers goes through funcionario once for each.
void GeradorSefip::Execucao::passeTomadores()
{
    plat::Table& tom = tabelas[QStringLiteral("TOMADOR.db")];
    plat::Table& ft = tabelas[QStringLiteral("FUNTOMAD.db")];
    tom.open();
    // A false answer means the user gave up on the missing index, so the run ends quietly instead
    // of walking the table in another order.
    if (!MudaChave(tom, QStringLiteral("Tipo_cgc"))) throw Parada();
    if (!MudaChave(ft, QStringLiteral("AnoMes_Tomad_Pis"))) throw Parada();
    if (!ft.active()) ft.open();
    for (tom.first(); !tom.eof(); tom.next()) {
        const Moeda retencao = MoedaCampo(tom.fieldByName(QStringLiteral("RETENCAO")));
        if (!tomadorEscrito(retencao, tom.fieldByName(QStringLiteral("TIPO")).asString())) continue;
        const Tomador t = Tomador::le(tom);
        const QString codTomador = tom.fieldByName(QStringLiteral("COD_TOMAD")).asString();
        e.RetencaoTomador = retencao;
        e.FaturasTomador = MoedaCampo(tom.fieldByName(QStringLiteral("FATURAS")));
        grava(GravaTip20(e, filial, t));
        // The compensation belongs to the single taker typed in the dialog, so the other takers
        // get no record 21.
        if (ValoresEmpresaInformados && codTomador == TomadorCompensacao) grava(GravaTip21(e, filial, t));

        // Equal bounds at both ends restrict the table to one period and one taker; the fields are
        // the leading ones of the index chosen above.
        ft.setRange({{QStringLiteral("ANOMES"), ctx.PeriodoFolha}, {QStringLiteral("TOMADOR"), codTomador}},
                    {{QStringLiteral("ANOMES"), ctx.PeriodoFolha}, {QStringLiteral("TOMADOR"), codTomador}});
        for (ft.first(); !ft.eof(); ft.next()) {
            const auto i = porCodigo.constFind(ft.fieldByName(QStringLiteral("CODFUN")).asString());
            // A row naming a worker who is absent from CADFUN is passed over.
            if (i == porCodigo.constEnd()) continue;
            const FuncionarioSefip& f = funcionarios[size_t(i.value())];
            if (!selecionado(f)) continue;
            const TomadorDoFuncionario tf{t, FunTomad::le(ft)};
            funcionario(f, &tf);
        }
        ft.cancelRange();
        // Set after the taker's workers, so the records of the first written taker still see it
        // false.
        e.SalFamInformado = true;
    }
}

// True only when the file was generated and its companies were stored in SEFIP.db. Each call uses
// a fresh Execucao, so nothing remains from an earlier run.
bool GeradorSefip::Gera(const FormularioSefip& form)
{
    Execucao x(m_dialogo);
    try {
        const bool gerado = MostraErrosGeracao([&] {
            x.confere(form);
            // The callback is optional. It is told of the form once the values are accepted, even
            // if the company check then stops the run.
            if (valoresAceitos) valoresAceitos(form);
            if (!x.confereEmpresas(form)) return false;
            return GeraArquivo(ArquivoSefip(), x.arquivo, form.empresas,
                               {[&] { x.grava(GravaTip00(x.e, x.responsavel)); }, [&](const EmpresaGrade& g) { x.empresa(g); },
                                [&] {
                                    // The trailer goes out before the tables are closed, after the
                                    // last company.
                                    x.grava(GravaTip90(x.e));
                                    x.tabelas.fechaTodas();
                                },
                                [&] { return x.gravadas; },
                                // Why each company stayed out.
                                [&] {
                                    return x.puladas.isEmpty() ? QStringLiteral("\nNenhuma empresa selecionada.")
                                                               : QStringLiteral("\n") + x.puladas.join(QLatin1Char('\n'));
                                }});
        });
        if (!gerado) return false;
    } catch (const Parada&) {
        // No message here: the user has just declined and knows why there is no file.
        return false;
    } catch (const std::exception& err) {
        // An amount out of the money range, for one.
        plat::showError(QString::fromStdString(err.what()));
        return false;
    }

    // The companies of the complete file.
    try {
        // Comes after the file is complete. An error here leaves the file in place but makes the
        // result false, and the message says both.
        for (const auto& l : x.linhasSefipDb) {
            plat::Table s(l.pasta, QStringLiteral("SEFIP.db"));
            s.open();
            AcrescentaEmpresaDoArquivo(s, l.linha);
        }
    } catch (const plat::DbError& err) {
        plat::showError(QStringLiteral("Arquivo gerado, mas as empresas nao foram gravadas em SEFIP.db: ") + err.text());
        return false;
    }

    QString t = TextoArquivoGerado(ArquivoSefip());
    // A ticked company that is not in the file must not pass for one that is.
    if (!x.puladas.isEmpty())
        t += QStringLiteral("\n\nEmpresas marcadas que ficaram fora do arquivo:\n") + x.puladas.join(QLatin1Char('\n'));
    // Amounts that had to be written as zero are named, so that the user can compare the file with
    // the payroll.
    if (!x.e.negativos.isEmpty())
        t += QStringLiteral("\n\nValores negativos gravados como zero:\n") + x.e.negativos.join(QLatin1Char('\n'));
    // Companies left out turn the closing message into a warning; negative amounts alone do not.
    if (x.puladas.isEmpty()) plat::showInformation(t);
    else plat::showWarning(t);
    return true;
}

} // namespace sefip
