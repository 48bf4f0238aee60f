/*
 * Turns table rows and the run's state into the lines of the SEFIP file. The le functions copy the
 * current row into plain structs, small rule functions derive codes from them, and each writer
 * puts the results by column on a LinhaFixa that fecha closes. Most conditions choose between a
 * value, zeros and blanks for the same columns, so every branch must fill the same width or the
 * line is refused. Amounts come from Estado, which the caller fills before each call; negative
 * ones return there as a list. An empty result means that the record is not to be written.
 */
#include "registrossefip.h"

#include "data/db.h"
#include "platform/messages.h"
#include "schema/codigos.h"
#include "domain/textos.h"

#include <QRegularExpression>
#include <initializer_list>

namespace sefip {
namespace {

// The match is exact: case and surrounding blanks count, so "115 " is not "115".
bool umDe(const QString& v, std::initializer_list<const char*> lista)
{
    for (const char* x : lista)
        if (v == QLatin1String(x)) return true;
    return false;
}

bool em(int v, std::initializer_list<int> lista)
{
    for (int x : lista)
        if (v == x) return true;
    return false;
}

QString texto(plat::DataSet& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asString(); }
QString digitos(plat::DataSet& t, const char* campo) { return DigitosCampo(t.fieldByName(QLatin1String(campo))); }
// A NULL becomes an invalid QDate, which DataVazia and LinhaFixa::data treat as the empty date.
QDate dia(plat::DataSet& t, const char* campo)
{
    const plat::Field f = t.fieldByName(QLatin1String(campo));
    return f.isNull() ? QDate() : f.asDate();
}
int inteiro(plat::DataSet& t, const char* campo) { return int(t.fieldByName(QLatin1String(campo)).asInteger()); }

QString donoEmpresa(const Filial& f) { return QStringLiteral("empresa %1 - %2").arg(f.CGC, f.NOME); }
QString donoFuncionario(const Funcionario& fun) { return QStringLiteral("funcionário %1 - %2").arg(fun.CODFUN, fun.NOME); }
QString donoTomador(const Tomador& t) { return QStringLiteral("tomador %1 - %2").arg(t.CGC, t.NOME); }

// The finished line; its negative amounts go to the run's list under the line's owner.
QByteArray fecha(Estado& e, LinhaFixa& l)
{
    // The "*" must be in place before bytes(), which checks it. The negatives are copied only
    // afterwards, so a line that throws adds none to the run's list.
    l.literal(360, QStringLiteral("*"));
    QByteArray b = l.bytes();
    for (const QString& n : l.negativos()) e.negativos.append(l.dono() + QStringLiteral(": ") + n);
    return b;
}

// A period typed "MM/AAAA", written AAAAMM as the layout asks; an empty one is six blanks
// (no period informed).
void periodo(LinhaFixa& l, int inicio, const QString& tipado, const char* campo)
{
    // "03/2004" gives "032004", and its last four digits put before its first two give "200403". A
    // text with no digits counts as empty.
    const QString d = SoNumeros(tipado);
    if (d.isEmpty()) {
        l.brancos(inicio, 6);
        return;
    }
    // Any other number of digits stops the run, because the split into month and year relies on
    // exactly six.
    if (d.size() != 6)
        throw ErroGeracao(QStringLiteral("O período \"%1\" do campo %2 não está na forma MM/AAAA.")
                              .arg(tipado, QLatin1String(campo)));
    l.numero(inicio, 6, d.mid(2, 4) + d.left(2), QLatin1String(campo));
}

// Columns 1-17 of the company's records after the header: type, inscription type, CGC.
void inicioEmpresa(LinhaFixa& l, const char* tipo, const QString& tipoInscricao, const Filial& f)
{
    // The inscription type is a parameter because record 10 decides it by a different test from
    // the other records.
    l.literal(1, QLatin1String(tipo)).literal(3, tipoInscricao).numero(4, 14, f.CGC, QStringLiteral("FILIAL.CGC"));
}

// Columns 1-53 of records 20 and 21: the company, then the taker.
void inicioTomador(LinhaFixa& l, const char* tipo, const Filial& f, const Tomador& t)
{
    inicioEmpresa(l, tipo, TipoInscricao(f.CGC), f);
    l.codigo(18, 1, t.TIPO, QStringLiteral("TOMADOR.TIPO"))
        .numero(19, 14, t.CGC, QStringLiteral("TOMADOR.CGC"))
        .zeros(33, 21);
}

// Fills columns 18 to 32 on both paths. A null taker is accepted and gives blanks; the caller
// decides in escreve whether the taker belongs on this line.
void tomadorNaLinha(LinhaFixa& l, const TomadorDoFuncionario* t, bool escreve)
{
    if (t && escreve)
        l.codigo(18, 1, t->tomador.TIPO, QStringLiteral("TOMADOR.TIPO"))
            .numero(19, 14, t->tomador.CGC, QStringLiteral("TOMADOR.CGC"));
    else
        l.brancos(18, 15);
}

// Record 32: the common part of the two writers.
QByteArray tip32(Estado& e, const Filial& f, const Funcionario& fun, const TomadorDoFuncionario* t, bool desligamento)
{
    LinhaFixa l(donoFuncionario(fun));
    inicioEmpresa(l, "32", TipoInscricao(f.CGC), f);
    // Here the taker only has to be linked to the same employee; record 30 also asks for the same
    // month.
    tomadorNaLinha(l, t, t && t->linha.CODFUN == fun.CODFUN);
    l.numero(33, 11, fun.NR_PIS, QStringLiteral("CADFUN.NR_PIS"));
    // A category without admission date gets blanks in a leaving record but zeros in a return
    // record.
    if (CategoriaComAdmissao(CategoriaSefip(fun.VINCULO))) l.data(44, fun.DT_ADMIS, true);
    else if (desligamento) l.brancos(44, 8);
    else l.zeros(44, 8);
    l.numero(52, 2, Categoria(fun.VINCULO), QStringLiteral("CADFUN.VINCULO"))
        .textoADireita(54, 70, fun.NOME);
    // The comparison form only drives the decisions. The column receives the stored code, except
    // that a plain "I" or "N" is written "I1" or "N1".
    const QString causa = schema::movimentoComparado(fun.CAUS_RESC);
    if (!desligamento) l.codigo(124, 2, fun.CAUS_RETOR, QStringLiteral("CADFUN.CAUS_RETOR"));
    else if (causa == QLatin1String("I")) l.literal(124, QStringLiteral("I1"));
    else if (causa == QLatin1String("N")) l.literal(124, QStringLiteral("N1"));
    else l.codigo(124, 2, fun.CAUS_RESC, QStringLiteral("CADFUN.CAUS_RESC"));
    // The date follows the same choice as the code: leaving date or return date. An empty one is
    // written as zeros.
    l.data(126, desligamento ? fun.DT_AFAST : fun.DT_RETORNO, true);
    // For these causes the user is asked while the line is being built, so the generation waits
    // here for the answer. Only Yes gives "S"; any other result gives "N". Return records never
    // ask, and leave column 134 blank.
    if (desligamento && umDe(causa, {"I", "I1", "I2", "I3", "I4", "L"})) {
        const bool sim = plat::msgBox(plat::MsgKind::Confirmation,
                                      QStringLiteral("O funcionário ") + fun.CODFUN + QLatin1Char('-') + fun.NOME +
                                          QLatin1Char('\n') + QStringLiteral("Recolheu FGTS?"),
                                      plat::BtnYes | plat::BtnNo) == plat::BtnYes;
        l.literal(134, sim ? QStringLiteral("S") : QStringLiteral("N"));
    } else {
        l.brancos(134, 1);
    }
    l.brancos(135, 225);
    return fecha(e, l);
}

} // namespace

// Most fields stay as stored, because the rules compare codes such as COD_FPAS as text and numero
// later keeps only the digits of the postal code and phone. COD_CNAE is reduced to digits here.
Filial Filial::le(plat::DataSet& t)
{
    Filial f;
    f.CODIGO = texto(t, "CODIGO");
    f.CGC = texto(t, "CGC");
    f.NOME = texto(t, "NOME");
    f.FIL_ENDERE = texto(t, "FIL_ENDERE");
    f.FIL_BAIRRO = texto(t, "FIL_BAIRRO");
    f.FIL_CEP = texto(t, "FIL_CEP");
    f.FIL_CIDADE = texto(t, "FIL_CIDADE");
    f.FIL_ESTADO = texto(t, "FIL_ESTADO");
    f.FIL_FONE = texto(t, "FIL_FONE");
    f.FIL_ALTEND = texto(t, "FIL_ALTEND");
    f.COD_CNAE = digitos(t, "COD_CNAE");
    f.FIL_ALTCNA = texto(t, "FIL_ALTCNA");
    f.SIMPLES = texto(t, "SIMPLES");
    f.COD_FPAS = texto(t, "COD_FPAS");
    f.COD_GRPS18 = texto(t, "COD_GRPS18");
    f.COD_PAGA = texto(t, "COD_PAGA");
    f.COD_SAT = texto(t, "COD_SAT");
    f.PER_GRPS17 = MoedaCampo(t.fieldByName(QStringLiteral("PER_GRPS17")));
    f.PER_FILANT = MoedaCampo(t.fieldByName(QStringLiteral("PER_FILANT")));
    return f;
}

// Document numbers are reduced to digits on reading but not zero-filled; each writer fills them to
// its own column width.
Funcionario Funcionario::le(plat::DataSet& t)
{
    Funcionario f;
    f.CODFUN = texto(t, "CODFUN");
    f.NOME = texto(t, "NOME");
    f.NR_PIS = digitos(t, "NR_PIS");
    f.NR_CART = digitos(t, "NR_CART");
    f.SERIE = digitos(t, "SERIE");
    f.ENDERECO = texto(t, "ENDERECO");
    f.BAIRRO = texto(t, "BAIRRO");
    f.CEP = texto(t, "CEP");
    f.CIDADE = texto(t, "CIDADE");
    f.UF = texto(t, "UF");
    f.CBO = digitos(t, "CBO");
    f.CLAS_INSS = texto(t, "CLAS_INSS");
    f.CAUS_RESC = texto(t, "CAUS_RESC");
    f.CAUS_RETOR = texto(t, "CAUS_RETOR");
    f.DT_ADMIS = dia(t, "DT_ADMIS");
    f.DT_OPCAO = dia(t, "DT_OPCAO");
    f.DT_NASC = dia(t, "DT_NASC");
    f.DT_AFAST = dia(t, "DT_AFAST");
    f.DT_RETORNO = dia(t, "DT_RETORNO");
    f.VINCULO = inteiro(t, "VINCULO");
    f.APOSENT = inteiro(t, "APOSENT");
    // An employee counts as calculable when CONDICAO is not zero and CALC_FLAG is not 1: 1 and 0
    // give true, 1 and 1 give false.
    f.calculavel = inteiro(t, "CONDICAO") != 0 && inteiro(t, "CALC_FLAG") != 1;
    return f;
}

Cargo Cargo::le(plat::DataSet& t) { return {texto(t, "COD_OCORRE"), texto(t, "COD_CARGOS")}; }

// The values are given by position and are all texts, so they must follow the order of the
// struct's members; a swapped pair would still compile. The same holds for Cargo and Responsavel.
Tomador Tomador::le(plat::DataSet& t)
{
    return {texto(t, "TIPO"), texto(t, "CGC"), texto(t, "NOME"), texto(t, "ENDERECO"),
            texto(t, "BAIRRO"), texto(t, "CEP"), texto(t, "CIDADE"), texto(t, "UF")};
}

// ANOMES is later compared with the payroll period in GravaTip30 to tell whether the taker belongs
// to the month.
FunTomad FunTomad::le(plat::DataSet& t)
{
    return {texto(t, "CODFUN"), texto(t, "ANOMES"), MoedaCampo(t.fieldByName(QStringLiteral("VALOR"))),
            MoedaCampo(t.fieldByName(QStringLiteral("VALOR13"))), MoedaCampo(t.fieldByName(QStringLiteral("VALORAFAST")))};
}

Responsavel Responsavel::le(plat::DataSet& t)
{
    return {texto(t, "TIPO"),    texto(t, "CGC"),    texto(t, "NOME"),   texto(t, "CONTATO"),
            texto(t, "ENDERECO"), texto(t, "BAIRRO"), texto(t, "CEP"),    texto(t, "CIDADE"),
            texto(t, "UF"),      texto(t, "DDDFONE"), texto(t, "FONE"),  texto(t, "E_MAIL")};
}

// Record 10 asks for exactly 14 characters, the other records for more than 12. Both count the
// characters of the stored text, not its digits.
QString TipoInscricaoTip10(const QString& cgc) { return cgc.size() == 14 ? QStringLiteral("1") : QStringLiteral("2"); }
QString TipoInscricao(const QString& cgc) { return cgc.size() > 12 ? QStringLiteral("1") : QStringLiteral("2"); }

QString Categoria(int vinculo) { return QString::number(CategoriaSefip(vinculo)); }

// VINCULO 99 is written as category 11, and a negative one loses its sign: -1 becomes 1.
int CategoriaSefip(int vinculo) { return vinculo == 99 ? 11 : std::abs(vinculo); }

// These lists expect the result of CategoriaSefip, not VINCULO itself: 99 or a negative number is
// in none of them. They differ in small ways that matter to the columns: category 2 has a
// registration number and a work card but no dates here, while 6 has the dates and the card but no
// registration number.
bool CategoriaComAdmissao(int c) { return em(c, {1, 3, 4, 5, 6, 7, 11, 12, 19, 20, 21, 26}); }
bool CategoriaComMatricula(int c) { return em(c, {1, 2, 3, 4, 5, 7, 11, 12, 19, 20, 21, 26}); }
bool CategoriaComCtps(int c) { return em(c, {1, 2, 3, 4, 6, 7}); }
bool CategoriaComOpcao(int c) { return em(c, {1, 3, 4, 5, 6, 7}); }
bool CategoriaComNascimento(int c) { return em(c, {1, 3, 4, 5, 6, 7, 12, 19, 20, 21, 26}); }

// The order decides what is checked. The blank and "00" cases return first, so COD_SAT is
// validated only when it is really written. Competencia is compared as text, which follows the
// calendar because year comes before month in a fixed width.
QString CampoRat(const Estado& e, const Filial& f)
{
    if (e.Competencia < QLatin1String("199810") || umDe(e.CodRecolhimento, {"145", "345", "640", "660"}))
        return QStringLiteral("  ");
    if (umDe(f.COD_FPAS, {"604", "647", "868"})) return QStringLiteral("00");
    // Accepts one digit from 0 to 3, alone or with a zero decimal: "2" and "2,0" both give "20".
    // "2.5" or an empty field stops the run with the branch's code and name.
    static const QRegularExpression taxa(QStringLiteral("^([0-3])([.,]0)?$"));
    const auto m = taxa.match(f.COD_SAT.trimmed());
    if (!m.hasMatch())
        throw ErroGeracao(QStringLiteral("Filial %1 - %2: o campo Cod Sat (\"%3\") deve ter a aliquota RAT, 0, 1, 2 ou 3.")
                              .arg(f.CODIGO, f.NOME, f.COD_SAT));
    return m.captured(1) + QLatin1Char('0');
}

// Retirement wins: APOSENT 1 gives "05" without looking at the job. Otherwise only the first two
// characters of COD_OCORRE count: "4" becomes "04", blanks stay blank, and "09" stops the run. The
// result is always two characters, the width that record 30 relies on at column 200.
QString CampoOcorrencia(const Funcionario& fun, const Cargo& cargo)
{
    if (fun.APOSENT == 1) return QStringLiteral("05");
    const QString cod = cargo.COD_OCORRE.left(2).trimmed();
    if (cod.isEmpty()) return QStringLiteral("  ");
    const QString campo = CompletaEsquerda(cod, 2, QLatin1Char('0'));
    static const QRegularExpression valida(QStringLiteral("^0[1-8]$"));
    if (!valida.match(campo).hasMatch())
        throw ErroGeracao(QStringLiteral("Cargo %1: a ocorrencia \"%2\" deve ser de 01 a 08 ou ficar em branco.")
                              .arg(cargo.COD_CARGOS, cargo.COD_OCORRE));
    return campo;
}

// Covers columns 55 to 219 with no gap, for both the SEFIP and the GRRF header. Moving the first
// or last field here means changing the neighbours in both callers.
void ResponsavelCabecalho(LinhaFixa& l, const Responsavel& r)
{
    l.codigo(55, 1, r.TIPO, QStringLiteral("RESPONSA.TIPO"))
        .numero(56, 14, r.CGC.trimmed(), QStringLiteral("RESPONSA.CGC"))
        .textoADireita(70, 30, r.NOME)
        .textoADireita(100, 20, r.CONTATO)
        .textoADireita(120, 50, r.ENDERECO)
        .textoADireita(170, 20, r.BAIRRO)
        .numero(190, 8, r.CEP, QStringLiteral("RESPONSA.CEP"))
        .textoADireita(198, 20, r.CIDADE)
        .textoADireita(218, 2, r.UF);
}

QByteArray GravaTip00(Estado& e, const Responsavel& r)
{
    const QString& cod = e.CodRecolhimento;
    LinhaFixa l(QStringLiteral("responsável %1 - %2").arg(r.CGC, r.NOME));
    l.literal(1, QStringLiteral("00"))
        .brancos(3, 51)
        .codigo(54, 1, e.TipoRemessa, QStringLiteral("Tipo de remessa"));
    ResponsavelCabecalho(l, r);
    // Area code and phone are joined before the fill, so the zeros go in front of both: "11" and
    // "23456789" give "001123456789".
    l.numero(220, 12, r.DDDFONE.trimmed() + r.FONE.trimmed(), QStringLiteral("RESPONSA.DDDFONE e FONE"))
        .textoADireita(232, 60, r.E_MAIL)
        .codigo(292, 6, e.Competencia, QStringLiteral("Competência"))
        .codigo(298, 3, cod, QStringLiteral("Código de recolhimento"));

    // Rules A: FGTS indicator, modality and FGTS collection date.
    if (umDe(cod, {"640", "145", "345"})) {
        // Every path of this rule must fill columns 301 to 310: indicator, modality and an
        // eight-column date. These three codes are tested first, so they keep their fixed "2" and
        // date even when TipoFolha is "D".
        l.literal(301, QStringLiteral("2")).brancos(302, 1).data(303, e.DataRecolFGTS, false);
    } else if (umDe(cod, {"903", "904", "905", "907", "908", "909", "910", "911", "211"}) ||
               e.TipoFolha == QLatin1String("D")) {
        l.brancos(301, 1);
        // In this branch the modality is "1" only for the "D" payroll; the listed codes alone
        // leave it blank.
        if (e.TipoFolha == QLatin1String("D")) l.literal(302, QStringLiteral("1"));
        else l.brancos(302, 1);
        l.brancos(303, 8);
    } else {
        l.codigo(301, 1, e.IndRecolFGTS, QStringLiteral("Indicador de recolhimento FGTS"));
        if (umDe(cod, {"307", "317", "327", "337"})) l.literal(302, QStringLiteral("1"));
        else l.codigo(302, 1, e.Modalidade, QStringLiteral("Modalidade"));
        // The date goes with indicator "2" only. An empty date is written as blanks, not zeros,
        // because of the false argument.
        if (e.IndRecolFGTS == QLatin1String("2")) l.data(303, e.DataRecolFGTS, false);
        else l.brancos(303, 8);
    }

    // Rules B: social-security indicator and collection date.
    if (e.Competencia < QLatin1String("199810") || umDe(cod, {"145", "317", "337", "345", "640", "660", "911"})) {
        // Columns 311 to 319 follow the same pattern: a fixed "3" without date, or the state's
        // indicator, with its date only when it is "2".
        l.literal(311, QStringLiteral("3")).brancos(312, 8);
    } else {
        l.codigo(311, 1, e.IndRecolINSS, QStringLiteral("Indicador de recolhimento INSS"));
        if (e.IndRecolINSS == QLatin1String("2")) l.data(312, e.DataRecolINSS, false);
        else l.brancos(312, 8);
    }

    l.brancos(320, 7)
        .literal(327, QStringLiteral("1"))
        .numero(328, 14, e.CnpjFornecedor, QStringLiteral("CnpjFornecedor"))
        .brancos(342, 18);
    return fecha(e, l);
}

// The rules for the company record depend on the period, the collection code, the FPAS code and
// the payroll type. Where several could apply, the first test wins, so the order of each if chain
// is part of the rule.
QByteArray GravaTip10(Estado& e, const Filial& f)
{
    const QString& cod = e.CodRecolhimento;
    const QString& fpas = f.COD_FPAS;
    const bool antes199810 = e.Competencia < QLatin1String("199810");
    const bool decimo = e.TipoFolha == QLatin1String("D");
    LinhaFixa l(donoEmpresa(f));
    inicioEmpresa(l, "10", TipoInscricaoTip10(f.CGC), f);
    l.zeros(18, 36)
        .textoADireita(54, 40, f.NOME)
        .textoADireita(94, 50, f.FIL_ENDERE)
        .textoADireita(144, 20, f.FIL_BAIRRO)
        .numero(164, 8, f.FIL_CEP, QStringLiteral("FILIAL.FIL_CEP"))
        .textoADireita(172, 20, f.FIL_CIDADE)
        .textoADireita(192, 2, f.FIL_ESTADO)
        .numero(194, 12, f.FIL_FONE, QStringLiteral("FILIAL.FIL_FONE"))
        .codigo(206, 1, f.FIL_ALTEND, QStringLiteral("FILIAL.FIL_ALTEND"))
        .numero(207, 7, f.COD_CNAE, QStringLiteral("FILIAL.COD_CNAE"))
        .codigo(214, 1, f.FIL_ALTCNA, QStringLiteral("FILIAL.FIL_ALTCNA"));

    // CampoRat returns two characters on every path, which fill 215 and 216; it may also throw and
    // stop the record.
    l.literal(215, CampoRat(e, f)).literal(217, QStringLiteral("0"));

    // The effective value is kept in a variable because the rule for column 222 tests it again.
    // With "2" in the table and code "130" it becomes "1", so COD_GRPS18 is considered instead of
    // being blanked.
    QString simples;
    if (e.Competencia < QLatin1String("199612") || cod == QLatin1String("640")) simples = QStringLiteral(" ");
    else if (umDe(cod, {"130", "903", "909"}) || umDe(fpas, {"582", "639", "868"})) simples = QStringLiteral("1");
    else simples = f.SIMPLES;
    l.codigo(218, 1, simples, QStringLiteral("FILIAL.SIMPLES"));

    if (umDe(fpas, {"779", "744", "620"})) l.brancos(219, 3);
    else l.codigo(219, 3, fpas, QStringLiteral("FILIAL.COD_FPAS"));

    // The period and collection code come before the FPAS test: FPAS "868" gives zeros, but with
    // code "640" the field is blank.
    if (antes199810 || umDe(cod, {"145", "345", "640", "660"})) l.brancos(222, 4);
    else if (umDe(fpas, {"582", "868"})) l.zeros(222, 4);
    else if (umDe(simples, {"2", "3"})) l.brancos(222, 4);
    else l.codigo(222, 4, f.COD_GRPS18, QStringLiteral("FILIAL.COD_GRPS18"));

    // The list adds "155" to the one above: for that code the payment code goes in the taker's
    // record 20 instead.
    if (antes199810 || umDe(cod, {"145", "155", "345", "640", "660"})) l.brancos(226, 4);
    else l.codigo(226, 4, f.COD_PAGA, QStringLiteral("FILIAL.COD_PAGA"));

    // The percentage is written only for FPAS "639" from 199904 on; otherwise the five columns are
    // blank, not zero.
    if (e.Competencia >= QLatin1String("199904") && fpas == QLatin1String("639"))
        l.percentual(230, f.PER_FILANT, QStringLiteral("FILIAL.PER_FILANT"));
    else
        l.brancos(230, 5);

    // The allowance needs a period from 199810, a listed code and a payroll other than "D"; all
    // else gives zeros.
    if (!antes199810 && !decimo && umDe(cod, {"115", "307", "327", "903", "905"}))
        l.valor(235, e.SalarioFamiliaEmpresa, QStringLiteral("salário-família"));
    else
        l.zeros(235, 15);

    // Both limits are exclusive, so 199912 to 200308 give zeros while 199911 and 200309 write the
    // amount.
    if (antes199810 || (e.Competencia > QLatin1String("199911") && e.Competencia < QLatin1String("200309")) || decimo)
        l.zeros(250, 15);
    else
        l.valor(250, e.SalarioMaternidadeEmpresa, QStringLiteral("salário-maternidade"));

    // Constant columns 265 to 359; zeros and blanks alternate, so the widths must be kept as they
    // are.
    l.zeros(265, 15).literal(280, QStringLiteral("0")).zeros(281, 14).brancos(295, 16).zeros(311, 45).brancos(356, 4);
    return fecha(e, l);
}

// Collection code "150" has no record 12: the empty result tells the caller to write nothing. The
// other values come from e.valores, and a period that is not in the expected form throws.
QByteArray GravaTip12(Estado& e, const Filial& f)
{
    if (e.CodRecolhimento == QLatin1String("150")) return {};
    const ValoresEmpresa& v = e.valores;
    LinhaFixa l(donoEmpresa(f));
    inicioEmpresa(l, "12", TipoInscricao(f.CGC), f);
    l.zeros(18, 36)
        .valor(54, v.ewLicMat, QStringLiteral("ewLicMat"))
        .valor(69, v.ewReceita, QStringLiteral("ewReceita"))
        .codigo(84, 1, v.ewTipo, QStringLiteral("ewTipo"))
        .valor(85, v.ewRurFis, QStringLiteral("ewRurFis"))
        .valor(100, v.ewRurJur, QStringLiteral("ewRurJur"))
        .numero(115, 11, v.ewProces, QStringLiteral("ewProces"))
        .numero(126, 4, v.ewProces1, QStringLiteral("ewProces1"))
        .numero(130, 5, v.ewVara, QStringLiteral("ewVara"));
    periodo(l, 135, v.ewIniPerPle, "ewIniPerPle");
    periodo(l, 141, v.ewFimPerPle, "ewFimPerPle");
    l.valor(147, v.ewCompens, QStringLiteral("ewCompens"));
    periodo(l, 162, v.ewInipercom, "ewInipercom");
    periodo(l, 168, v.ewFimPerCom, "ewFimPerCom");
    l.valor(174, v.ewAntINSS, QStringLiteral("ewAntINSS"))
        .valor(189, v.ewAntOutFol, QStringLiteral("ewAntOutFol"))
        .valor(204, v.ewAntINSSRu, QStringLiteral("ewAntINSSRu"))
        .valor(219, v.ewAntOutRur, QStringLiteral("ewAntOutRur"))
        .valor(234, v.ewAntReceit, QStringLiteral("ewAntReceit"))
        .valor(249, v.ewParcFgts1, QStringLiteral("ewParcFgts1"))
        .valor(264, v.ewParcFgts2, QStringLiteral("ewParcFgts2"))
        .valor(279, v.ewParcFgtsT, QStringLiteral("ewParcFgtsT"))
        .valor(294, v.ewVlrCoop, QStringLiteral("ewVlrCoop"))
        .zeros(309, 51);
    return fecha(e, l);
}

// The address record of an employee. The tests use the converted category, while the column is
// written through Categoria from the same VINCULO, so both always agree.
QByteArray GravaTip14(Estado& e, const Filial& f, const Funcionario& fun)
{
    LinhaFixa l(donoFuncionario(fun));
    inicioEmpresa(l, "14", TipoInscricao(f.CGC), f);
    l.zeros(18, 36).numero(54, 11, fun.NR_PIS, QStringLiteral("CADFUN.NR_PIS"));
    const int cat = CategoriaSefip(fun.VINCULO);
    // Missing admission dates and work cards are blanks here, whereas record 30 writes zeros in
    // the same cases.
    if (CategoriaComAdmissao(cat)) l.data(65, fun.DT_ADMIS, true);
    else l.brancos(65, 8);
    l.numero(73, 2, Categoria(fun.VINCULO), QStringLiteral("CADFUN.VINCULO")).textoADireita(75, 70, fun.NOME);
    if (CategoriaComCtps(cat))
        l.numero(145, 7, fun.NR_CART, QStringLiteral("CADFUN.NR_CART")).numero(152, 5, fun.SERIE, QStringLiteral("CADFUN.SERIE"));
    else
        l.brancos(145, 12);
    l.textoADireita(157, 50, fun.ENDERECO)
        .textoADireita(207, 20, fun.BAIRRO)
        .numero(227, 8, fun.CEP, QStringLiteral("CADFUN.CEP"))
        .textoADireita(235, 20, fun.CIDADE)
        .codigo(255, 2, fun.UF, QStringLiteral("CADFUN.UF"))
        .brancos(257, 103);
    return fecha(e, l);
}

// Describes the taker, but the payment code comes from the company row. Family allowance,
// retention and invoices come from the state, which must hold this taker's amounts when the call
// is made.
QByteArray GravaTip20(Estado& e, const Filial& f, const Tomador& t)
{
    LinhaFixa l(donoTomador(t));
    inicioTomador(l, "20", f, t);
    l.textoADireita(54, 40, t.NOME)
        .textoADireita(94, 50, t.ENDERECO)
        .textoADireita(144, 20, t.BAIRRO)
        .numero(164, 8, t.CEP, QStringLiteral("TOMADOR.CEP"))
        .textoADireita(172, 20, t.CIDADE)
        .textoADireita(192, 2, t.UF);
    // From 199810 on, only these codes carry the payment code at taker level; otherwise four
    // blanks.
    if (e.Competencia >= QLatin1String("199810") &&
        umDe(e.CodRecolhimento, {"130", "155", "317", "337", "608", "908", "909", "910"}))
        l.codigo(194, 4, f.COD_PAGA, QStringLiteral("FILIAL.COD_PAGA"));
    else
        l.brancos(194, 4);
    // The allowance is written only when SalFamInformado is false and the payroll is not "D".
    if (!e.SalFamInformado && e.TipoFolha != QLatin1String("D"))
        l.valor(198, e.SalarioFamiliaEmpresa, QStringLiteral("salário-família"));
    else
        l.zeros(198, 15);
    l.zeros(213, 15)
        .literal(228, QStringLiteral("0"))
        .zeros(229, 14)
        .valor(243, e.RetencaoTomador, QStringLiteral("TOMADOR.RETENCAO"))
        .valor(258, e.FaturasTomador, QStringLiteral("TOMADOR.FATURAS"))
        .zeros(273, 45)
        .brancos(318, 42);
    return fecha(e, l);
}

// Reads the same fields of e.valores that record 12 writes at other columns, so the state must
// hold the values meant for this taker before the call.
QByteArray GravaTip21(Estado& e, const Filial& f, const Tomador& t)
{
    const ValoresEmpresa& v = e.valores;
    LinhaFixa l(donoTomador(t));
    inicioTomador(l, "21", f, t);
    l.valor(54, v.ewCompens, QStringLiteral("ewCompens"));
    periodo(l, 69, v.ewInipercom, "ewInipercom");
    periodo(l, 75, v.ewFimPerCom, "ewFimPerCom");
    l.valor(81, v.ewAntINSS, QStringLiteral("ewAntINSS"))
        .valor(96, v.ewAntOutFol, QStringLiteral("ewAntOutFol"))
        .valor(111, v.ewParcFgts1, QStringLiteral("ewParcFgts1"))
        .valor(126, v.ewParcFgts2, QStringLiteral("ewParcFgts2"))
        .valor(141, v.ewParcFgtsT, QStringLiteral("ewParcFgtsT"))
        .brancos(156, 204);
    return fecha(e, l);
}

// Writes the employee's monthly record. It may change the state as well as read it, so the order
// of calls for one employee matters.
QByteArray GravaTip30(Estado& e, const Filial& f, const Funcionario& fun, const Cargo& cargo,
                      const TomadorDoFuncionario* tomador)
{
    const int v = CategoriaSefip(fun.VINCULO);
    // Leaves before anything in the state is touched.
    if (!EscreveTip30(e, fun)) return {};
    // The change below is made in the caller's state and stays there after the return, so
    // Base13Movimento must be set again before the next employee. The 0.01 is written as one cent.
    // Day 21 triggers it, day 20 does not, and the year is not looked at.
    const bool decimo = e.TipoFolha == QLatin1String("D");
    // A movement after 20 December: the 13th-salary base is informed by the movement itself.
    if (!decimo && !DataVazia(fun.DT_AFAST) && fun.DT_AFAST.month() == 12 && fun.DT_AFAST.day() > 20)
        e.Base13Movimento = Moeda("0.01");
    const bool semDatas = e.CodRecolhimento == QLatin1String("640");

    LinhaFixa l(donoFuncionario(fun));
    inicioEmpresa(l, "30", TipoInscricao(f.CGC), f);
    // The taker must match both the employee and the payroll period; the pointer is tested first,
    // so null is accepted.
    tomadorNaLinha(l, tomador,
                   tomador && tomador->linha.CODFUN == fun.CODFUN && tomador->linha.ANOMES == e.PeriodoFolha);
    l.numero(33, 11, fun.NR_PIS, QStringLiteral("CADFUN.NR_PIS"));
    if (CategoriaComAdmissao(v)) l.data(44, fun.DT_ADMIS, true);
    else l.zeros(44, 8);
    // The name is left-aligned here, unlike in records 14 and 32.
    l.numero(52, 2, Categoria(fun.VINCULO), QStringLiteral("CADFUN.VINCULO")).textoAEsquerda(54, 70, fun.NOME);
    // The prefix makes a six-digit code fill the field: "000123" gives "00000000123".
    if (CategoriaComMatricula(v))
        l.numero(124, 11, QStringLiteral("00000") + fun.CODFUN, QStringLiteral("CADFUN.CODFUN"));
    else
        l.brancos(124, 11);
    if (CategoriaComCtps(v))
        l.numero(135, 7, fun.NR_CART, QStringLiteral("CADFUN.NR_CART")).numero(142, 5, fun.SERIE, QStringLiteral("CADFUN.SERIE"));
    else
        l.zeros(135, 12);
    // Code "640" blanks both dates whatever the category; with other codes the category decides,
    // and an empty date is also blank.
    if (!semDatas && CategoriaComOpcao(v)) l.data(147, fun.DT_OPCAO, false);
    else l.brancos(147, 8);
    if (!semDatas && CategoriaComNascimento(v)) l.data(155, fun.DT_NASC, false);
    else l.brancos(155, 8);
    // With "411010", the old form writes "41101" in columns 163-167 and the new one "04110"; both
    // fill five columns.
    const QString cbo = SoNumeros(fun.CBO);
    if (e.CBOAntigo == QLatin1String("S"))
        l.numero(163, 5, cbo.left(5), QStringLiteral("CADFUN.CBO"));
    else
        l.literal(163, QStringLiteral("0")).numero(164, 4, cbo.left(4), QStringLiteral("CADFUN.CBO"));
    if (decimo) l.zeros(168, 30);
    else l.valor(168, e.RemuneracaoSem13, QStringLiteral("remuneração sem 13º")).valor(183, e.Remuneracao13, QStringLiteral("remuneração 13º"));
    // The contribution class is written only for categories 14 and 16, and never in a "D" payroll.
    if (!decimo && em(v, {14, 16})) l.numero(198, 2, fun.CLAS_INSS, QStringLiteral("CADFUN.CLAS_INSS"));
    else l.brancos(198, 2);
    // Must give exactly two characters, since literal takes its width from the text and the next
    // field starts at 202.
    l.literal(200, CampoOcorrencia(fun, cargo));
    l.valor(202, e.ValorDescontado, QStringLiteral("valor descontado"));
    if (decimo) l.zeros(217, 15);
    else l.valor(217, e.BaseCalculoINSS, QStringLiteral("base de cálculo INSS"));
    // In a "D" payroll the 13th-salary GPS base moves from column 247 to 232, and the movement
    // base is not written at all.
    if (decimo)
        l.valor(232, e.Base13GPS, QStringLiteral("base 13º GPS")).zeros(247, 15);
    else
        l.valor(232, e.Base13Movimento, QStringLiteral("base 13º movimento")).valor(247, e.Base13GPS, QStringLiteral("base 13º GPS"));
    l.brancos(262, 98);
    return fecha(e, l);
}

// A period ending in "13", such as "200413", keeps only these categories; in any other period
// every category is written. The caller can ask this before preparing amounts for the employee.
bool EscreveTip30(const Estado& e, const Funcionario& fun)
{
    return e.Competencia.mid(4, 2) != QLatin1String("13") ||
           em(CategoriaSefip(fun.VINCULO), {1, 4, 7, 12, 19, 20, 21, 26});
}

// The last argument selects leaving: CAUS_RESC, DT_AFAST and, for some causes, the question to the
// user.
QByteArray GravTip32D(Estado& e, const Filial& f, const Funcionario& fun, const TomadorDoFuncionario* tomador)
{
    return tip32(e, f, fun, tomador, true);
}

// The return form takes CAUS_RETOR and DT_RETORNO instead and never opens a dialog.
QByteArray GravTip32R(Estado& e, const Filial& f, const Funcionario& fun, const TomadorDoFuncionario* tomador)
{
    return tip32(e, f, fun, tomador, false);
}

// The widths add up to the line: 2 + 51 + 306, plus the "*" from fecha, make 360. The state serves
// only fecha, which finds no negatives here.
QByteArray GravaTip90(Estado& e)
{
    LinhaFixa l;
    l.literal(1, QStringLiteral("90")).repete(3, 51, '9').brancos(54, 306);
    return fecha(e, l);
}

} // namespace sefip
