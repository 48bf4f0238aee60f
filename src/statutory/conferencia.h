#pragma once
// What the SEFIP and GRRF runs check of each company before any file is written: the dates
// that a worker's records would carry, the check digit of its PIS, a calculation running on the company's folder and
// active workers that the month's calculation has not reached.
#include "statutory/registrossefip.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// A worker's dates as its records would write them.
struct DatasTrabalhador {
    QString dono;                  // "funcionário 000123 - NOME", for the list
    QDate admissao, nascimento, opcao, afastamento, retorno;
    bool exigeAdmissao = false;    // the layout asks for the admission date
    bool exigeNascimento = false;  // ... and for the birth date
    bool escreveAfastamento = false, escreveRetorno = false;   // a movement record is written
};

// Whom a worker's problems name: "funcionário 000123 - NOME", without the name when it is blank.
QString DonoFuncionario(const QString& codfun, const QString& nome);

// The dates the layout refuses or that contradict each other, one text each: a required date
// empty, a date before 1900, admission, option or birth after the end of the month fimPeriodo
// (AAAAMM), admission after the leave or dismissal, birth after admission, a return before the
// leave.
QStringList ProblemasDatas(const DatasTrabalhador& d, const QString& fimPeriodo);

// A PIS that is empty, all zeros (which the check digit would pass) or whose check digit is
// wrong, as one text naming the worker (dono); none for a right one. A PIS of more than 11
// digits is left to the record writer, which refuses it by its width.
QStringList ProblemaPis(const QString& dono, const QString& pis);
// A worker's name that is empty or blank, or that holds characters the file's code page has
// no letter for (an accent it lacks is dropped instead).
QStringList ProblemaNome(const QString& dono, const QString& nome);
// An inscription of the records by its type: "1" a CNPJ, "3" a CPF, checked like the PIS
// (empty, all zeros, wrong check digits); any other type (a CEI) is not checked.
QStringList ProblemaInscricao(const QString& dono, const QString& tipo, const QString& numero);
// The company's inscription as the records take it from the branch's CGC: a CNPJ of 14 digits
// or a CEI of 12, each with its right check digits. Any other length (a CNPJ that lost its
// leading zero) would be called a CEI by one record and a CNPJ by another.
QStringList ProblemaInscricaoEmpresa(const QString& dono, const QString& cgc);
// An address a record declares (registro: "00", "10", "14"): the street, district, CEP, city
// and UF it requires, a CEP of zeros and a UF that is none of the 27.
struct EnderecoRegistro {
    QString logradouro, bairro, cep, cidade, uf;
};
QStringList ProblemasEndereco(const QString& dono, const char* registro, const EnderecoRegistro& e);
// The same for a CPF that may be left out (empty or zeros): only a wrong one is listed.
QStringList ProblemaCpfOpcional(const QString& dono, const QString& cpf);
// The companies of one run that share an inscription: their records 10 would declare one
// company twice. Each company is its name and its inscription zero-filled to 14.
QStringList ProblemasInscricaoRepetida(const std::vector<std::pair<QString, QString>>& empresas);

// The codes of the registered workers (CADFUN) with rows the monthly engine calculated (FLAG
// "*") in the period AAAAMM and payroll type, in the folder.
QSet<QString> CalculadosNoPeriodo(const QString& pasta, const QString& anoMes, const QString& tipo);

// The questions before a file (Yes/No, false for No): a calculation running on the company's
// folder; active workers without calculated rows in the competence (the list names them).
bool ConfirmaCalculoEmAndamento(const QString& pasta, const QString& empresa);
bool ConfirmaSemCalculo(const QString& empresa, const QString& anoMes, const QStringList& semCalculo);

// A company that goes into the file: its name for the questions, its folder and its active
// workers without calculated rows.
struct EmpresaConferida {
    QString nome, pasta;
    QStringList semCalculo;
};
// The end of the checks: any problem stops the run with ErroGeracao listing them all (arquivo
// names the file: "SEFIP", "GRRF"); then the two questions of each company. False for a No.
bool ConcluiConferencia(const QString& arquivo, QStringList problemas, const std::vector<EmpresaConferida>& empresas,
                        const QString& anoMes);

// The checks over the companies that go into the file, gathered into the one list of
// ConcluiConferencia: the responsible party's problems first; per company, its branch's
// inscription and the address of its record 10, then the company's own problems; last, the
// companies that share an inscription.
class ConferenciaEmpresas {
public:
    explicit ConferenciaEmpresas(QStringList problemasResponsavel) : m_problemas(std::move(problemasResponsavel)) {}
    // A company that goes into the file, with its branch as the records read it.
    void entra(const EmpresaConferida& c, const sefip::Filial& filial, const QStringList& problemas);
    bool conclui(const QString& arquivo, const QString& anoMes) const
    {
        return ConcluiConferencia(arquivo, m_problemas + ProblemasInscricaoRepetida(m_inscricoes), m_empresas, anoMes);
    }

private:
    QStringList m_problemas;
    std::vector<std::pair<QString, QString>> m_inscricoes;
    std::vector<EmpresaConferida> m_empresas;
};
