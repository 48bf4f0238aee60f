/*
 * Builds the four GRRF records as finished lines. Each writer takes plain rows, puts its fields by
 * column on one LinhaFixa and ends in fecha, which closes the line and carries its negative
 * amounts into the run's Estado. The caller must therefore fill the Estado for the employee before
 * record 40 is written. The responsible party's columns and the trailer come from the sefip
 * writers, so a change there also changes this file's output.
 */
#include "registrosgrrf.h"

#include "data/db.h"
#include "schema/codigos.h"
#include "domain/textos.h"

namespace grrf {
namespace {

QString texto(plat::DataSet& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asString(); }
QString digitos(plat::DataSet& t, const char* campo) { return DigitosCampo(t.fieldByName(QLatin1String(campo))); }

QString donoFuncionario(const Funcionario& fun)
{
    return QStringLiteral("funcionário %1 - %2").arg(fun.f.CODFUN, fun.f.NOME);
}

// bytes() runs before the list is copied: a line that fails its coverage check throws and leaves
// nothing in e.negativos.
QByteArray fecha(Estado& e, LinhaFixa& l)
{
    l.literal(360, QStringLiteral("*"));
    QByteArray b = l.bytes();
    for (const QString& n : l.negativos()) e.negativos.append(l.dono() + QStringLiteral(": ") + n);
    return b;
}

// Columns 1-17 of records 10 and 40.
void inicioEmpresa(LinhaFixa& l, const char* tipo, const sefip::Filial& f)
{
    l.literal(1, QLatin1String(tipo))
        .literal(3, sefip::TipoInscricao(f.CGC))
        .numero(4, 14, f.CGC, QStringLiteral("FILIAL.CGC"));
}

} // namespace

// Both reads use the same current row of CADFUN, so the table must already stand on the employee.
Funcionario Funcionario::le(plat::DataSet& t)
{
    Funcionario r;
    r.f = sefip::Funcionario::le(t);
    r.pis = CompletaEsquerda(r.f.NR_PIS, 11, QLatin1Char('0'));
    r.SEXO = texto(t, "SEXO");
    r.INSTRUCAO = digitos(t, "INSTRUCAO");
    r.HR_SEMAN = digitos(t, "HR_SEMAN");
    r.NR_CPF = digitos(t, "NR_CPF");
    r.FLAG_13I = texto(t, "FLAG_13I");
    r.FLAG_AVISO = texto(t, "FLAG_AVISO");
    r.SAL_FAM = int(t.fieldByName(QStringLiteral("SAL_FAM")).asInteger());
    r.VLR_FGTSBA = MoedaCampo(t.fieldByName(QStringLiteral("VLR_FGTSBA")));
    return r;
}

// A stored form already two wide, such as "L ", gets no zero, so the code always reaches codigo at
// its full width.
QString CausaRescisaoGrrf(const QString& causResc)
{
    return CompletaEsquerda(schema::formaGravadaMovimento(causResc), 2, QLatin1Char('0'));
}

// Only the exact "S" declares the notice; "N", a blank or any other value gives zero.
Moeda AvisoDeclarado(const Estado& e, const Funcionario& fun)
{
    return fun.FLAG_13I == QLatin1String("S") ? e.AvisoIndenizadoNormal + e.AvisoIndenizado13 : Moeda(0);
}

// ResponsavelCabecalho fills columns 55 to 219, so the fields here must stop at 54 and resume at
// 220. Area code and phone are two fields here: "11" becomes "0011" in 220-223.
QByteArray GravaTip00(Estado& e, const sefip::Responsavel& r)
{
    LinhaFixa l(QStringLiteral("responsável %1 - %2").arg(r.CGC, r.NOME));
    l.literal(1, QStringLiteral("00"))
        .brancos(3, 51)
        .literal(54, QStringLiteral("2"));
    sefip::ResponsavelCabecalho(l, r);
    l.numero(220, 4, r.DDDFONE, QStringLiteral("RESPONSA.DDDFONE"))
        .numero(224, 8, r.FONE, QStringLiteral("RESPONSA.FONE"))
        .textoADireita(232, 60, r.E_MAIL)
        .data(292, e.DataRecolGrrf, true)
        .brancos(300, 60);
    return fecha(e, l);
}

QByteArray GravaTip10(Estado& e, const sefip::Filial& f)
{
    // FPAS "868" forces "1" in column 213 whatever SIMPLES holds.
    LinhaFixa l(QStringLiteral("empresa %1 - %2").arg(f.CGC, f.NOME));
    inicioEmpresa(l, "10", f);
    l.zeros(18, 36)
        .textoAEsquerda(54, 40, f.NOME)
        .textoAEsquerda(94, 50, f.FIL_ENDERE)
        .textoAEsquerda(144, 20, f.FIL_BAIRRO)
        .numero(164, 8, f.FIL_CEP, QStringLiteral("FILIAL.FIL_CEP"))
        .textoAEsquerda(172, 20, f.FIL_CIDADE)
        .textoAEsquerda(192, 2, f.FIL_ESTADO)
        .numero(194, 12, f.FIL_FONE, QStringLiteral("FILIAL.FIL_FONE"))
        .numero(206, 7, f.COD_CNAE, QStringLiteral("FILIAL.COD_CNAE"))
        .codigo(213, 1, f.COD_FPAS == QLatin1String("868") ? QStringLiteral("1") : f.SIMPLES,
                QStringLiteral("FILIAL.SIMPLES"))
        .numero(214, 3, f.COD_FPAS, QStringLiteral("FILIAL.COD_FPAS"))
        .brancos(217, 143);
    return fecha(e, l);
}

QByteArray GravaTip40(Estado& e, const sefip::Filial& f, const Funcionario& fun, const Pensao& pensao)
{
    const sefip::Funcionario& u = fun.f;
    // "N" gives "1" and the notice date; any other value gives "2" and blanks in place of the
    // date.
    const bool avisoTrabalhado = fun.FLAG_13I == QLatin1String("N");
    LinhaFixa l(donoFuncionario(fun));
    inicioEmpresa(l, "40", f);
    l.literal(18, QStringLiteral("0"))
        .zeros(19, 14)
        .numero(33, 11, u.NR_PIS, QStringLiteral("CADFUN.NR_PIS"))
        .data(44, u.DT_ADMIS, true)
        .numero(52, 2, QString::number(std::abs(u.VINCULO)), QStringLiteral("CADFUN.VINCULO"))
        .textoAEsquerda(54, 70, u.NOME)
        .numero(124, 7, u.NR_CART, QStringLiteral("CADFUN.NR_CART"))
        .numero(131, 5, u.SERIE, QStringLiteral("CADFUN.SERIE"))
        .literal(136, fun.SEXO == QLatin1String("M") ? QStringLiteral("1") : QStringLiteral("2"))
        .numero(137, 2, fun.INSTRUCAO, QStringLiteral("CADFUN.INSTRUCAO"))
        .data(139, u.DT_NASC, true)
        .numero(147, 2, fun.HR_SEMAN, QStringLiteral("CADFUN.HR_SEMAN"))
        // The six columns of the CBO: "00" and its first four digits.
        .numero(149, 6, QStringLiteral("00") + u.CBO.left(4), QStringLiteral("CADFUN.CBO"))
        .data(155, u.DT_OPCAO, true)
        .codigo(163, 2, CausaRescisaoGrrf(u.CAUS_RESC), QStringLiteral("CADFUN.CAUS_RESC"))
        .data(165, u.DT_AFAST, true)
        .textoAEsquerda(173, 3, e.CodSaque)
        .literal(176, avisoTrabalhado ? QStringLiteral("1") : QStringLiteral("2"));
    if (avisoTrabalhado) l.data(177, e.DataAvisoPrevio, false);
    else l.brancos(177, 8);
    // The two bases are added before valor rounds them, so the cent is rounded once. The
    // termination remuneration is clamped before valor sees it, which keeps it out of negativos().
    l.literal(185, QStringLiteral("S"))
        .brancos(186, 8)
        .zeros(194, 15)
        .valor(209, e.BaseMesAnterior + e.Base13MesAnterior, QStringLiteral("remuneração do mês anterior"))
        .valor(224, e.RemuneracaoRescisao.sinal() < 0 ? Moeda(0) : e.RemuneracaoRescisao,
               QStringLiteral("remuneração do mês da rescisão"));
    if (fun.FLAG_13I == QLatin1String("S"))
        l.valor(239, AvisoDeclarado(e, fun), QStringLiteral("aviso prévio indenizado"));
    else
        l.zeros(239, 15);
    // Columns 254-259 are filled on every path. An item without a percentage still writes "P",
    // followed by zeros; a percentage of 30 is written "03000".
    if (pensao.item == 0) {
        l.literal(254, QStringLiteral("N")).zeros(255, 5);
    } else {
        l.literal(254, QStringLiteral("P"));
        if (pensao.percentual) l.percentual(255, *pensao.percentual, QStringLiteral("HISTFP.HPERC"));
        else l.zeros(255, 5);
    }
    l.zeros(260, 15)
        .numero(275, 11, fun.NR_CPF, QStringLiteral("CADFUN.NR_CPF"))
        .zeros(286, 3)
        .zeros(289, 4)
        .zeros(293, 13)
        .valor(306, fun.VLR_FGTSBA, QStringLiteral("CADFUN.VLR_FGTSBA"))
        .brancos(321, 39);
    return fecha(e, l);
}

// A throwaway SEFIP state is enough, since the trailer holds no amounts and so has no negatives to
// pass back.
QByteArray GravaTip90(Estado&)
{
    // The same trailer as SEFIP's.
    sefip::Estado s;
    return sefip::GravaTip90(s);
}

} // namespace grrf
