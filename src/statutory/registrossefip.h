#pragma once
// The records of the SEFIP file, one writer per record type: 00 header, 10 company, 12 company
// additional information, 14 worker register change, 20 service taker, 21 taker additional
// information, 30 worker, 32 worker movement, 90 trailer. The generator decides when each is
// written and fills the run state; a writer decides what its record holds.
//
// A writer is a function of explicit inputs: the run state and the rows it reads (branch,
// worker, position, the worker's service taker with its FUNTOMAD row). It returns the line's
// bytes (360 columns and CR LF), or an empty array when its record is not written. Rows are
// plain values read once from their tables, so a writer never depends on which row a table
// cursor happens to stand on.
//
// Rules of the fields (see LinhaFixa): numbers zero-filled on the left and never cut (a value
// too long stops the run with ValorNaoCabe); texts right-aligned except the record-30 name;
// amounts in whole cents rounded half up, negative ones written as zeros and listed in
// Estado::negativos; periods typed "MM/AAAA" are written by their digits, an empty one as zeros.
#include "domain/moeda.h"
#include "statutory/linhafixa.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace plat { class DataSet; }

namespace sefip {

// FILIAL.db: the fields the records read. N fields that are numbers in the file hold their
// integer digits.
struct Filial {
    QString CODIGO, CGC, NOME, FIL_ENDERE, FIL_BAIRRO, FIL_CEP, FIL_CIDADE, FIL_ESTADO, FIL_FONE;
    QString FIL_ALTEND, COD_CNAE, FIL_ALTCNA, SIMPLES, COD_FPAS, COD_GRPS18, COD_PAGA;
    QString COD_SAT;   // the work-accident insurance code: the RAT rate in percent
    Moeda PER_GRPS17, PER_FILANT;
    static Filial le(plat::DataSet& tabela);
};

// CADFUN.db.
struct Funcionario {
    QString CODFUN, NOME, NR_PIS, NR_CART, SERIE, ENDERECO, BAIRRO, CEP, CIDADE, UF, CBO, CLAS_INSS;
    QString CAUS_RESC, CAUS_RETOR;
    QDate DT_ADMIS, DT_OPCAO, DT_NASC, DT_AFAST, DT_RETORNO;
    int VINCULO = 0, APOSENT = 0;
    bool calculavel = false;   // CONDICAO set and CALC_FLAG not 1: the monthly engine calculates it
    static Funcionario le(plat::DataSet& tabela);
};

// CARGOS.db: the worker's position.
struct Cargo {
    QString COD_OCORRE;
    QString COD_CARGOS;
    static Cargo le(plat::DataSet& tabela);
};

// TOMADOR.db.
struct Tomador {
    QString TIPO, CGC, NOME, ENDERECO, BAIRRO, CEP, CIDADE, UF;
    static Tomador le(plat::DataSet& tabela);
};

// FUNTOMAD.db: the worker's remuneration and 13th-salary remuneration at the taker.
struct FunTomad {
    QString CODFUN, ANOMES;
    Moeda VALOR, VALOR13, VALORAFAST;
    static FunTomad le(plat::DataSet& tabela);
};

// A service taker with the FUNTOMAD row that brought it to the worker.
struct TomadorDoFuncionario {
    Tomador tomador;
    FunTomad linha;
};

// RESPONSA.db: the party responsible for the file.
struct Responsavel {
    QString TIPO, CGC, NOME, CONTATO, ENDERECO, BAIRRO, CEP, CIDADE, UF, DDDFONE, FONE, E_MAIL;
    static Responsavel le(plat::DataSet& tabela);
};

// The values typed per company in the values dialog; periods as typed ("MM/AAAA").
struct ValoresEmpresa {
    Moeda ewLicMat, ewReceita;
    QString ewTipo;
    Moeda ewRurFis, ewRurJur;
    QString ewProces, ewProces1, ewVara, ewIniPerPle, ewFimPerPle;
    Moeda ewCompens;
    QString ewInipercom, ewFimPerCom;
    Moeda ewAntINSS, ewAntOutFol, ewAntINSSRu, ewAntOutRur, ewAntReceit;
    Moeda ewParcFgts1, ewParcFgts2, ewParcFgtsT, ewVlrCoop;
};

// The run state the writers read.
struct Estado {
    QString Competencia;         // AAAAMM; month "13" for the 13th-salary payroll
    QString PeriodoFolha;        // AAAAMM of the branch's payroll month
    QString TipoFolha;           // "D" = 13th salary
    QString CodRecolhimento;     // three digits
    QString TipoRemessa, IndRecolFGTS, Modalidade, IndRecolINSS;
    QDate DataRecolFGTS, DataRecolINSS;
    QString CBOAntigo = QStringLiteral("N");
    QString CnpjFornecedor;
    Moeda SalarioFamiliaEmpresa, SalarioMaternidadeEmpresa;
    bool SalFamInformado = false;
    Moeda RetencaoTomador, FaturasTomador;
    Moeda RemuneracaoSem13, Remuneracao13, ValorDescontado, BaseCalculoINSS, Base13Movimento, Base13GPS;
    ValoresEmpresa valores;
    // Amounts written as zeros because they were negative: "funcionário 000123 - NOME: field: -1,00".
    QStringList negativos;
};

// Inscription type of the branch: record 10 "1" for exactly 14 characters; the other records
// "1" for more than 12.
QString TipoInscricaoTip10(const QString& cgc);
QString TipoInscricao(const QString& cgc);
// The worker's category: VINCULO 99 is "11", any other value its digits. The category sets
// of the records are sets of this written category.
QString Categoria(int vinculo);
int CategoriaSefip(int vinculo);

// Which worker fields the layout asks for, by written category: the admission date (records
// 14, 30, 32), the registration number and the birth date (record 30), the work card (records
// 14 and 30) and the FGTS option date (record 30).
bool CategoriaComAdmissao(int categoria);
bool CategoriaComMatricula(int categoria);
bool CategoriaComCtps(int categoria);
bool CategoriaComOpcao(int categoria);
bool CategoriaComNascimento(int categoria);

// Columns 215-216 of record 10: blanks or "00" by competence, code and FPAS; otherwise the RAT
// rate of FILIAL.COD_SAT ("0" to "3", optionally ",0" or ".0") times ten. Throws ErroGeracao
// naming the branch and the field when COD_SAT holds no such rate.
QString CampoRat(const Estado& e, const Filial& f);
// Columns 200-201 of record 30: "05" for a retired worker; blanks for an empty or blank
// COD_OCORRE (never exposed); otherwise its first two characters zero-filled, which must be 01
// to 08. Throws ErroGeracao naming the position and the code.
QString CampoOcorrencia(const Funcionario& fun, const Cargo& cargo);

// Columns 55-219 of the header, the same in the GRRF file: the responsible party's inscription,
// name, contact, address, CEP, city and state.
void ResponsavelCabecalho(LinhaFixa& l, const Responsavel& r);
// Record 00, once per file, before the companies.
QByteArray GravaTip00(Estado& e, const Responsavel& r);
QByteArray GravaTip10(Estado& e, const Filial& f);
// Nothing when CodRecolhimento is "150".
QByteArray GravaTip12(Estado& e, const Filial& f);
QByteArray GravaTip14(Estado& e, const Filial& f, const Funcionario& fun);
QByteArray GravaTip20(Estado& e, const Filial& f, const Tomador& t);
QByteArray GravaTip21(Estado& e, const Filial& f, const Tomador& t);
// Nothing for a competence "13" and a category outside 1, 4, 7, 12, 19, 20, 21, 26. Otherwise,
// with a payroll type other than "D" and DT_AFAST after 20 December, sets Base13Movimento to
// one cent first. The taker is written when its row is the worker's and of PeriodoFolha.
QByteArray GravaTip30(Estado& e, const Filial& f, const Funcionario& fun, const Cargo& cargo,
                      const TomadorDoFuncionario* tomador);
// Whether record 30 is written for the worker: not for a competence "13" and a category
// outside 1, 4, 7, 12, 19, 20, 21, 26.
bool EscreveTip30(const Estado& e, const Funcionario& fun);
// Leave or dismissal; asks "Recolheu FGTS?" through the message service for the causes I, I1 to
// I4 and L. The taker is written when its row is the worker's (any period).
QByteArray GravTip32D(Estado& e, const Filial& f, const Funcionario& fun, const TomadorDoFuncionario* tomador);
// Return from leave.
QByteArray GravTip32R(Estado& e, const Filial& f, const Funcionario& fun, const TomadorDoFuncionario* tomador);
// Record 90, once per file, after the companies.
QByteArray GravaTip90(Estado& e);

} // namespace sefip
