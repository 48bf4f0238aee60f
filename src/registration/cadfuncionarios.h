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

private:
    void pesquisa(int i);
    // The name the picker's lookup table holds for the code edit's text; empty when none.
    QString nomeDoCodigo(int i);
    void limpaDescricoes();
};
