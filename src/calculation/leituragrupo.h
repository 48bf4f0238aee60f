#pragma once
// What the monthly engine reads of the employees ahead of it, in one statement for a stretch of
// the walk instead of one per employee: the rows of periods other than the run's (an item of
// the month before, of the advance, of the vacation payroll), the shift rows of the run's
// period ("MOVPLANT.db") and the transport-line tariffs.
//
// Rules:
// - A stretch is the next `funcionarios` employees of "CADFUN.db" in code order from the one
//   that asks (up to the run's last code), found with one statement; each kind of row is read
//   for the stretch with one statement when an employee of it first asks for that kind.
// - The engine keeps one of these per group of employees (its write batch) and drops it when
//   the group ends, so that what it holds is at most one group old. Only what the run never
//   writes is read here: never "OCORRENC.db" rows of the run's own period and type, which the
//   run's employees write as they go. The shift rows are the run's own period but the run never
//   writes them: like other periods' rows they are input, taken under no lock either way.
// - On SQLite the group's batch shuts out every other writer, so what is read here is what a
//   read at the employee would find. On a server another workstation may commit meanwhile: an
//   employee sees such rows as they were when its stretch was read, not when it started.
// - What was read goes with descarta() (the engine's group ended); the statements' texts and
//   parameters stay for the next group, which reads the same kinds of rows.
#include "domain/moeda.h"

#include <QString>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace plat {
class Query;
}

class LeituraDoGrupo {
public:
    // codFinal: the run's last code; empty: none.
    LeituraDoGrupo(const QString& baseDados, int funcionarios, const QString& codFinal);
    ~LeituraDoGrupo();
    LeituraDoGrupo(const LeituraDoGrupo&) = delete;
    LeituraDoGrupo& operator=(const LeituraDoGrupo&) = delete;
    // Drops every row read: later calls read anew.
    void descarta();

    struct Lancamento {
        Moeda refer, valor;
    };
    // The employee's row of "OCORRENC.db" of the item in that period and type.
    std::optional<Lancamento> lancamento(const QString& ano, const QString& mes, const QString& tipo,
                                         const QString& item, const QString& codfun);

    // The employee's shift rows of "MOVPLANT.db" in that period and type, in key order.
    struct Plantao {
        QString tipo;                 // COD_PLANTA
        Moeda quantidade;
    };
    const std::vector<Plantao>& plantoes(const QString& ano, const QString& mes, const QString& tipo, const QString& codfun);

    // VALOR of the line's row of "LINHA.db", or none; each line read once a group.
    std::optional<Moeda> tarifa(const QString& codigo);

private:
    // The rows of one kind for the employees from `desde` to the end of the stretch, by code.
    // `desde`: the place in the stretch of the first employee they hold (-1: not read).
    // `consulta`: the kind's statement, its text and parameters set but the stretch's ends.
    template <class T>
    struct Lidas {
        int desde = -1;
        std::map<QString, T> porFuncionario;
        std::unique_ptr<plat::Query> consulta;
    };
    // Makes the stretch hold the employee (a new stretch from it when it falls outside) and
    // gives the employee's place in it.
    int cobre(const QString& codfun);
    // Reads the rows of a kind for the employee (at `lugar` of the stretch) and those after
    // it, unless held.
    template <class T, class Le>
    const std::map<QString, T>& leDesde(Lidas<T>& l, int lugar, const QString& codfun, Le le);
    // The kind's entry, made on its first use.
    template <class Chave, class T>
    Lidas<T>& doTipo(std::deque<std::pair<Chave, Lidas<T>>>& tipos, const Chave& chave);

    QString m_base;
    int m_funcionarios;
    QString m_codFinal;
    // The stretch: its codes in key order, the asking employee's first, and each code's place.
    std::vector<QString> m_trecho;
    std::map<QString, int> m_lugar;
    std::unique_ptr<plat::Query> m_trechoConsulta;
    // By period, type and item (the item first: it differs most); a few kinds a run.
    std::deque<std::pair<std::array<QString, 4>, Lidas<Lancamento>>> m_lancamentos;
    std::deque<std::pair<std::array<QString, 3>, Lidas<std::vector<Plantao>>>> m_plantoes;   // by period and type
    std::unique_ptr<plat::Query> m_tarifaConsulta;
    std::map<QString, std::optional<Moeda>> m_tarifas;
};
