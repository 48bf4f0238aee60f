#pragma once
// A payroll data folder behind the alias "Folha" with a few employees and job positions.
#include "platform/datagrid.h"
#include "data/db.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "shell/foselecaomultipla.h"
#include "shell/globais.h"
#include "support/testprefix.h"

#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

class PickerTest : public PrefixTest {
protected:
    const QString pasta = QStringLiteral("c:\\folha\\a\\");

    void SetUp() override
    {
        plat::forceDirectories(pasta);
        schema::criaTabelas(pasta, schema::tabelasEmpresa());
        plat::Aliases::setPath(QStringLiteral("Folha"), pasta);
        grava(QStringLiteral("CADFUN"), QStringLiteral("CODFUN"), QStringLiteral("NOME"),
              {{"000012", "JOÃO DA SILVA"}, {"000034", "Maria Joana"}, {"000056", "JOSÉ D'ÁVILA"},
               {"000078", "ANA PAULA"}, {"000100", "joão pedro"}});
        grava(QStringLiteral("CARGOS"), QStringLiteral("COD_CARGOS"), QStringLiteral("NOME_CARGO"),
              {{"001", "ANALISTA"}, {"O'1", "OPERADOR D'ÁGUA"}, {"003", "MOTORISTA"}});
    }

    void grava(const QString& tabela, const QString& campoCodigo, const QString& campoNome,
               const std::vector<std::pair<QString, QString>>& linhas)
    {
        plat::Table t(pasta, tabela + QStringLiteral(".db"));
        t.open();
        for (const auto& [codigo, nome] : linhas) {
            t.append();
            t.fieldByName(campoCodigo).setAsString(codigo);
            t.fieldByName(campoNome).setAsString(nome);
            t.post();
        }
    }

    static ParametrosSelecao funcionarios(QLineEdit* edit, int maximo)
    {
        const ConsultaSelecao c = ConsultaFuncionarios();
        // In code order: a query without ORDER BY comes in the order the database picks.
        return {QStringLiteral("Folha"), c.sql, QString(), QStringLiteral(" ORDER BY CODFUN"), c.campoCodigo, c.campoDescricao,
                QStringLiteral("Codigo"), QStringLiteral("'"), edit, maximo};
    }

    // Runs the action on the modal picker once it is open; a picker the action leaves
    // open is cancelled, so that a failing test does not hang.
    static void quandoAbrir(std::function<void(TFoSelecaoMultipla&)> acao)
    {
        QTimer::singleShot(0, [acao] {
            TFoSelecaoMultipla* f = FoSelecaoMultipla;
            if (!f) { ADD_FAILURE() << "picker not open"; return; }
            acao(*f);
            if (FoSelecaoMultipla == f && f->isVisible()) f->reject();
        });
    }
};

inline QStringList codigos(const std::vector<SelecaoMultipla::Registro>& rs)
{
    QStringList l;
    for (const auto& r : rs) l << r.codigo;
    return l;
}

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']'; }
