#pragma once
// What the multi-record picker does, without its widgets: the list query with its search,
// the selection up to a maximum, and the result text of the chosen codes.
#include "data/db.h"

#include <QString>
#include <QStringList>
#include <vector>

class QLineEdit;

// What SelecionaRegistros takes, in its order.
struct ParametrosSelecao {
    QString baseDados;          // alias or folder of the query ("Folha")
    QString sql;                // selects "as Codigo" and "as Descricao"
    QString condicao;           // a WHERE clause appended after the query, or empty
    QString ordem;              // an ORDER BY clause appended last, or empty
    QString campoCodigo;        // the table's column behind Codigo
    QString campoDescricao;     // the table's column behind Descricao
    QString campoChave = QStringLiteral("Codigo"); // the query column that identifies a record
    QString aspas = QStringLiteral("'");
    QLineEdit* editDestino = nullptr; // receives the result; its text preselects (the form's part)
    int maximo = 1;
};

class SelecaoMultipla {
public:
    struct Registro {
        QString codigo;
        QString descricao;
        QString chave;
    };

    // Keeps the parameters, opens the list and selects the listed codes of the preselection
    // text (see CodigosDoTexto). Database errors reach the caller.
    void prepara(const ParametrosSelecao& p, const QString& preselecao);
    const ParametrosSelecao& parametros() const { return m_p; }

    // Lists the records whose column ("Codigo" or "Descricao") begins with or contains the
    // text, without regard to case; an empty text lists all. The text is always a bound value.
    // A refused query is shown in the error box and leaves the list empty; a value that is not
    // a whole number for an integer column is shown as a warning and the list stays. False
    // when the list did not change.
    bool pesquisa(const QString& campo, bool iniciando, const QString& texto);
    // Orders the following searches by a list column ("Codigo" or "Descricao").
    void ordena(const QString& coluna);

    plat::Query& consulta() { return m_qlista; }
    const std::vector<Registro>& lista() const { return m_lista; }
    const std::vector<Registro>& selecao() const { return m_sel; }
    QString textoConsulta() const { return m_qlista.sql(); }

    enum class Adicao { Adicionado, JaSelecionado, Cheia, Nenhum };
    // Adds the list record; a full selection shows the maximum message.
    Adicao adiciona(int linha);
    // Adds the marked list rows in their order, stopping when full.
    void adicionaLinhas(std::vector<int> linhas);
    // Adds every listed record not yet selected, up to the maximum.
    void adicionaLista();
    bool cheia() const { return int(m_sel.size()) >= m_p.maximo; }
    // Shows the maximum message when the selection is full.
    bool avisaCheia() const;
    void remove(int indice);
    void limpa() { m_sel.clear(); }
    // The selected keys between the quote text, joined by ",".
    QString resultado() const;

private:
    void abreLista(const QString& texto, const std::vector<std::pair<QString, QVariant>>& params);
    bool selecionado(const QString& chave) const;

    ParametrosSelecao m_p;
    plat::Query m_qlista;
    std::vector<plat::FieldDef> m_campos;   // of the last list opened
    std::vector<Registro> m_lista;
    std::vector<Registro> m_sel;
};

// The quoted result text: each code between the quote text (a quote inside a code doubled),
// joined by ",".
QString TextoSelecao(const QStringList& codigos, const QString& aspas);
// The codes of a target edit's text: pieces cut at ",", a piece between the quote text read
// back with its doubled quotes, any other piece without apostrophes; empty pieces skipped.
QStringList CodigosDoTexto(const QString& texto, const QString& aspas);

// The lookups of the payroll tables (database "Folha", key "Codigo", quote "'").
struct ConsultaSelecao {
    QString sql;
    QString campoCodigo;
    QString campoDescricao;
};
ConsultaSelecao ConsultaCargos();
ConsultaSelecao ConsultaSindicatos();
ConsultaSelecao ConsultaTomadores();
ConsultaSelecao ConsultaHistoricos();          // the employee screen's item buttons
ConsultaSelecao ConsultaFuncionarios();        // employee range buttons, chooser, events query
ConsultaSelecao ConsultaHistoricosEventos();   // the events query's items
// How many records the events query lets the user pick.
constexpr int MaximoSelecaoEventos = 999;
