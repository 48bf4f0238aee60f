#include "sefipfixture.h"

#include "support/golden.h"

// Company UM (CGC 12345678000195, March 2012, payroll "F", code 115, blank modality) with three
// employees of category 1 on position 001 (no occurrence), admitted and opted 01/02/2010, born
// 15/07/1980, CTPS 12345 series 1, CBO 514320 (new form "05143"):
// - 000001 ANA LIMA, PIS 10000000016: FGTS base (role 031 = item 331) 2500.00 and family
//   allowance (011 = 301) 58.86 in the month.
// - 000002 BRUNO COSTA, PIS 10000000024: dismissed I1 on 15/03/2012; INSS base (013 = 313)
//   2000.00, 13th-salary INSS base (015 = 315) 500.00 in "F" and 320.00 in "D" of March.
// - 000003 CELIA DIAS, PIS 10000000032: on leave P1 since 10/01/2012, back (Z2) on 10/03/2012,
//   address change "E"; FGTS base 1200.00 in "F", 300.00 in "D".
// The values dialog is confirmed with Tipo "P" and every other value at its default.
//
// Record 00: "00", 51 blanks, remittance "1", RESPONSA TIPO "1", CGC 55666777000181, NOME
//   "CONTABIL ALFA" right-aligned in 30, CONTATO "MARIA" in 20, ENDERECO "AV PAULISTA 1000" in
//   50, BAIRRO "BELA VISTA" in 20, CEP 01310100, CIDADE "SAO PAULO" in 20, UF "SP", phone
//   "011"+"33334444" zero-filled to 12 "001133334444", E_MAIL in 60, competence 201203, code
//   115; rules A (rule 3): indicator "1", modality blank, 8 blanks (indicator not "2"); rules B
//   (rule 2): "1" and 8 blanks; 7 blanks, "1", supplier 11222333000181, 18 blanks, "*".
// Record 10: "10", type "1" (14 characters), CGC, 36 zeros, NOME in 40, FIL_ENDERE in 50,
//   FIL_BAIRRO in 20, CEP 01310100, FIL_CIDADE in 20, "SP", FIL_FONE "001133334444", "N",
//   CNAE 4711302, "N", RAT "20" (the layout's RAT rate, 1, 2 or 3%, times ten: COD_SAT "2"; the
//   GPS percentage PER_GRPS17 23 is no RAT rate), "0", SIMPLES "1", FPAS "515", other entities
//   "0115", GPS "2100", philanthropy 5 blanks (FPAS not 639), family allowance for code 115:
//   ANA's 58.86 -> 000000000005886 (BRUNO and CELIA have none), maternity 15 zeros (no Q1),
//   15 zeros, "0", 14 zeros, 16 blanks, 45 zeros, 4 blanks.
// Record 12: "12", type "1", CGC, 36 zeros, ewLicMat and ewReceita 15 zeros each, Tipo "P",
//   ewRurFis and ewRurJur zeros, ewProces "0" -> 11 zeros, ewProces1 4 zeros, ewVara 5 zeros,
//   both lawsuit periods empty -> 6 blanks each, compensation zeros, both compensation periods
//   empty -> 6 blanks each (the layout leaves a period not informed blank; "000000" is no
//   period), the nine amounts zeros, 51 zeros.
// Record 14 (CELIA, ALT_CADAST "E", not dismissed before the period): type "1", CGC, 36 zeros,
//   PIS 10000000032, admission 01022010 (category 1), "01", NOME in 70, CTPS "0012345" and
//   series "00001", ENDERECO "RUA NOVA 45" in 50, BAIRRO "VILA MARIANA" in 20, CEP 04101000,
//   CIDADE in 20, UF "SP", 103 blanks.
// Record 30 ANA: no taker (15 blanks), PIS, 01022010, "01", name left-aligned in 70,
//   registration "00000000001", CTPS 0012345 00001, option 01022010, birth 15071980, CBO
//   05143, remuneration without 13th = FGTS base 2500.00 (step 10), 13th = FGTS base of "D":
//   none -> zeros, class blanks, occurrence blanks (COD_OCORRE empty: the layout's "never
//   exposed" is blank; it allows only blank or 01 to 08), withheld VLRCONTINS 0,
//   INSS base 0, Base13Movimento 0, Base13GPS 0, 98 blanks.
// Record 30 BRUNO: step 5 (I1 in the period): Base13Movimento = 315 "D" of January..March
//   320.00 and the termination's own 13th-salary base, 315 of "F" 500.00: 820.00; step 8:
//   remuneration = 013 = 2000.00, 13th = 015 of "F" = 500.00.
// Record 32 BRUNO: "I1", date 15032012, FGTS question answered Yes -> "S".
// Record 30 CELIA: step 8 (P1, leave month before the period): remuneration = 031 "F" 1200.00,
//   13th = 031 "D" 300.00.
// Record 32 CELIA (leave): "P1", 10012012, blank; record 32 (return): "Z2", 10032012, blank.
// Record 90: "90", 51 "9", 306 blanks, "*".
TEST_F(SefipTest, GoldenFileOfThreeEmployees)
{
    funcionario(kUm, "000001", "ANA LIMA", 10000000016.0);
    funcionario(kUm, "000002", "BRUNO COSTA", 10000000024.0,
                {{"CAUS_RESC", "I1"}, {"DT_AFAST", QDate(2012, 3, 15)}});
    funcionario(kUm, "000003", "CELIA DIAS", 10000000032.0,
                {{"CAUS_RESC", "P1"}, {"DT_AFAST", QDate(2012, 1, 10)}, {"CAUS_RETOR", "Z2"},
                 {"DT_RETORNO", QDate(2012, 3, 10)}, {"ALT_CADAST", "E"}, {"ENDERECO", "RUA NOVA 45"},
                 {"BAIRRO", "VILA MARIANA"}, {"CEP", "04101000"}, {"CIDADE", "SAO PAULO"}, {"UF", "SP"}});
    lancamento(kUm, "000001", "331", 2500.00);
    lancamento(kUm, "000001", "301", 58.86);
    lancamento(kUm, "000002", "313", 2000.00);
    lancamento(kUm, "000002", "315", 500.00);
    lancamento(kUm, "000002", "315", 320.00, "D");
    lancamento(kUm, "000003", "331", 1200.00);
    lancamento(kUm, "000003", "331", 300.00, "D");

    msgs.answer(plat::BtnYes);   // "Recolheu FGTS?" for BRUNO
    ASSERT_TRUE(gera(formulario()));
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("O funcionário 000002-BRUNO COSTA\nRecolheu FGTS?"),
                                         QStringLiteral("Arquivo gerado com sucesso!\n\nc:\\CAIXA\\SEFIP\\SEFIP.TXT")}));
    for (const QByteArray& l : linhas()) FormaDeLinha(l);
    ComparaGolden(QStringLiteral("statutory/sefip_tres_funcionarios.txt"), saida());
    EXPECT_EQ(tipos(linhas()), (QStringList{"00", "10", "12", "14", "30", "30", "32", "30", "32", "32", "90"}));
}
