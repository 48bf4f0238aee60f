#pragma once
// The records of the GRRF file (the FGTS collection of the month's dismissals): 00 header,
// 10 company, 40 dismissed employee, 90 trailer. The generator decides when each is written
// and fills the state; a writer decides what its record holds.
//
// The lines have the general form of the SEFIP file (see LinhaFixa): 360 columns with "*" at
// 360 and CR LF, numbers zero-filled on the left and never cut, amounts in whole cents rounded
// half up. Unlike SEFIP the texts of records 10 and 40 are left-aligned (blanks on the right);
// the header's texts are right-aligned as in SEFIP. The category is VINCULO as it stands.
//
// A writer is a function of explicit inputs: the state and the rows it reads, as plain values.
// Negative amounts are written as zeros and listed in Estado::negativos, except the
// termination-month remuneration, which is zero when below zero by rule and not listed.
#include "domain/moeda.h"
#include "statutory/registrossefip.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace plat { class DataSet; }

namespace grrf {

// CADFUN.db: the fields of record 40 and of the run's filter.
struct Funcionario {
    sefip::Funcionario f;   // codes, name, PIS, documents, dates, CAUS_RESC, VINCULO
    QString pis;            // NR_PIS as its 11 digits, zero-filled
    QString SEXO, INSTRUCAO, HR_SEMAN, NR_CPF, FLAG_13I, FLAG_AVISO;
    int SAL_FAM = 0;
    Moeda VLR_FGTSBA;
    static Funcionario le(plat::DataSet& cadfun);
};

// The run state the writers read.
struct Estado {
    QDate DataRecolGrrf;        // header
    QDate DataAvisoPrevio;      // start of the worked notice
    QString CodSaque;           // withdrawal code as typed
    Moeda BaseMesAnterior, Base13MesAnterior;
    Moeda RemuneracaoRescisao;
    Moeda AvisoIndenizadoNormal, AvisoIndenizado13;
    // Amounts written as zeros because they were negative: "funcionário 000123 - NOME: field: -1,00".
    QStringList negativos;
};

// The alimony of record 40: the employee's SAL_FAM item and, when HISTFP has it, its HPERC.
struct Pensao {
    int item = 0;                       // CADFUN.SAL_FAM; 0 for none
    std::optional<Moeda> percentual;    // HISTFP.HPERC of the item
};

// The movement code of record 40: the stored form ("L" -> "L "), zero-filled to 2.
QString CausaRescisaoGrrf(const QString& causResc);

// The indemnified notice that record 40 declares (columns 239-253): both parts when FLAG_13I is
// "S", else nothing. The termination month's remuneration leaves it out.
Moeda AvisoDeclarado(const Estado& e, const Funcionario& fun);

QByteArray GravaTip00(Estado& e, const sefip::Responsavel& r);
QByteArray GravaTip10(Estado& e, const sefip::Filial& f);
QByteArray GravaTip40(Estado& e, const sefip::Filial& f, const Funcionario& fun, const Pensao& pensao);
QByteArray GravaTip90(Estado& e);

} // namespace grrf
