#pragma once
// The employee screen: the registration template on "CADFUN.db" with every one of its
// fields, in an edit panel of eight pages.
//
// Rules:
// - The grid and the search list follow the table order, except that CONTABIL comes before
//   COD_DISSID and that CARGO, COD_SIND and COD_TOMAD come last; the codes held in number
//   fields show as "000".
// - The classification fields are lists of fixed codes (schema/codigos.h): a number field
//   stores the number, a text field the code text unchanged (the movement codes keep their
//   trailing blank, "J "); VINCULO's list begins with an empty entry that empties the field,
//   and its plain edit on the page "Calculo" stays in step with the list.
// - Eight read-only code edits are filled by their picker buttons (the multi-record picker,
//   one record): the edit keeps the code's digits, which reach the field as if typed, and
//   the description label below shows the name the lookup table holds for it. Insert and edit
//   open on the page "Principal" with the labels emptied; edit fills them again from the
//   codes, a code without a row leaving its label empty.
// - The code: a new employee's code may not be empty; a code of digits is filled with zeros
//   on the left to six before the post, as every other writer of CODFUN expects ("7" is
//   000007), and is refused when an employee already has it in any of its forms (a converted
//   company's "7" among them).
// - Before the post (never inside a write batch): a PIS or a CPF that another employee of the
//   company has asks whether to save anyway; No goes back to that field. DEPENDEN refuses a
//   negative number.
#include "registration/cadastro.h"

class QLabel;
class QPushButton;

// The employee screen's description; it lives for the program.
const DescricaoCadastro& DescricaoFuncionarios();

class TfoCadFuncionarios : public TfoCadastro {
    Q_OBJECT
public:
    explicit TfoCadFuncionarios(QWidget* parent = nullptr);

    QTabWidget* JvPageControl1 = nullptr;   // the edit panel's pages
    QPushButton *BotaoPesquisaCodFunc = nullptr, *JvXPButton1 = nullptr, *JvXPButton2 = nullptr,
                *JvXPButton3 = nullptr, *JvXPButton4 = nullptr, *JvXPButton6 = nullptr, *JvXPButton5 = nullptr,
                *JvXPButton7 = nullptr;
    QLabel *LDescCargo = nullptr, *LDescSindicato = nullptr, *LDescTomador = nullptr, *LDescHist1 = nullptr,
           *LDescHist2 = nullptr, *LDescHist3 = nullptr, *LDescHist4 = nullptr, *LDescHist5 = nullptr;

    // The picker buttons: position, union, service taker, items 1 to 5.
    void BotaoPesquisaCodFuncClick() { pesquisa(0); }
    void JvXPButton1Click() { pesquisa(1); }
    void JvXPButton2Click() { pesquisa(2); }
    void JvXPButton3Click() { pesquisa(3); }
    void JvXPButton4Click() { pesquisa(4); }
    void JvXPButton6Click() { pesquisa(5); }
    void JvXPButton5Click() { pesquisa(6); }
    void JvXPButton7Click() { pesquisa(7); }

protected:
    void AposInserir() override;
    void AposAlterar() override;
    bool AntesGravar() override;

private:
    void pesquisa(int i);
    // The name the picker's lookup table holds for the code edit's text; empty when none.
    QString nomeDoCodigo(int i);
    void limpaDescricoes();
    // The code's checks and its filling on insert; false when refused.
    bool codigoAceito();
    // Whether the document number in the field may be saved: unique among the other
    // employees, or the clerk says so.
    bool documentoAceito(const QString& campo, const QString& controle, const QString& nome);
};
