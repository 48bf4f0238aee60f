/*
 * Builds the widgets that calculation forms have in common, and fills the employee range and the
 * special variables. The Cria functions create named widgets under the given parent and return
 * plain structs of pointers; the Qt parent owns the widgets, so copying or dropping a struct frees
 * nothing. No button is connected here: a form has to connect them itself, with the two Pesquisa
 * functions doing the work of the range's pickers.
 */
#include "formcalculo.h"

#include "data/db.h"
#include "shell/campocodigo.h"
#include "shell/foselecaomultipla.h"
#include "domain/textos.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

QLineEdit* EditCalculo(QWidget* pai, const char* nome, int largura)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setFixedWidth(largura);
    return e;
}

QToolButton* BotaoPesquisaFuncionario(QWidget* pai, const char* nome)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(QStringLiteral("..."));
    b->setToolTip(QString::fromUtf8("Pesquisar funcionário"));
    return b;
}

FaixaFuncionarios CriaFaixaFuncionarios(QWidget* pai, QGridLayout* grade, const QString& rotuloInicial,
                                        const QString& rotuloFinal)
{
    FaixaFuncionarios f;
    f.eFtCodInicial = EditCalculo(pai, "eFtCodInicial", 80);
    f.eFtCodFinal = EditCalculo(pai, "eFtCodFinal", 80);
    CompletaCodigoAoSair(f.eFtCodInicial, schema::TipoCodigo::Funcionario);
    CompletaCodigoAoSair(f.eFtCodFinal, schema::TipoCodigo::Funcionario);
    f.BotaoPesquisaCodFunc = BotaoPesquisaFuncionario(pai, "BotaoPesquisaCodFunc");
    f.JvXPButton1 = BotaoPesquisaFuncionario(pai, "JvXPButton1");
    grade->addWidget(new QLabel(rotuloInicial, pai), 0, 0);
    grade->addWidget(f.eFtCodInicial, 0, 1);
    grade->addWidget(f.BotaoPesquisaCodFunc, 0, 2);
    grade->addWidget(new QLabel(rotuloFinal, pai), 1, 0);
    grade->addWidget(f.eFtCodFinal, 1, 1);
    grade->addWidget(f.JvXPButton1, 1, 2);
    return f;
}

// The last code is overwritten whatever it held, so this picker leaves a range of one employee:
// choosing 123 puts 123 in both edits. To widen the range, the last code has to be set afterwards.
void PesquisaCodigoInicial(QLineEdit* eFtCodInicial, QLineEdit* eFtCodFinal)
{
    SelecionaCodigo(ConsultaFuncionarios(), eFtCodInicial);
    eFtCodInicial->setText(SoNumeros(eFtCodInicial->text()));
    eFtCodFinal->setText(eFtCodInicial->text());
}

void PesquisaCodigoFinal(QLineEdit* eFtCodFinal)
{
    SelecionaCodigo(ConsultaFuncionarios(), eFtCodFinal);
    eFtCodFinal->setText(SoNumeros(eFtCodFinal->text()));
}

BotoesCalculo CriaBotoesCalculo(QWidget* pai, QBoxLayout* coluna, const QString& rotuloExecuta)
{
    BotoesCalculo b;
    auto* botoes = new QHBoxLayout;
    b.Button1 = new QPushButton(rotuloExecuta, pai);
    b.Button1->setObjectName(QStringLiteral("Button1"));
    b.Button2 = new QPushButton(QStringLiteral("Fechar"), pai);
    b.Button2->setObjectName(QStringLiteral("Button2"));
    botoes->addStretch(1);
    botoes->addWidget(b.Button1);
    botoes->addWidget(b.Button2);
    coluna->addLayout(botoes);
    return b;
}

// The box comes back outside any layout, so the form has to place it.
VariaveisEspeciais CriaVariaveisEspeciais(QWidget* pai)
{
    VariaveisEspeciais v;
    v.GroupBox1 = new QGroupBox(QString::fromUtf8("Variáveis especiais:"), pai);
    v.GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grade = new QGridLayout(v.GroupBox1);
    // The table holds the addresses of v's pointers, so the loop fills the struct through them;
    // returning v afterwards copies only the pointers, not the edits.
    const std::tuple<QLineEdit**, const char*, const char*> especiais[] = {
        {&v.DbTetoInss, "Teto Inss", "DbTetoInss"},
        {&v.DbTipoFolha, "Tipo Folha", "DbTipoFolha"},
        {&v.DbValorMinimo, "Valor do Mínimo", "DbValorMinimo"},
        {&v.DbDataFolha, "Data Folha", "DbDataFolha"}};
    int col = 0;
    for (const auto& [e, rotulo, nome] : especiais) {
        *e = new QLineEdit(v.GroupBox1);
        (*e)->setObjectName(QString::fromLatin1(nome));
        (*e)->setReadOnly(true);
        (*e)->setFixedWidth(90);
        grade->addWidget(new QLabel(QString::fromUtf8(rotulo), v.GroupBox1), 0, col);
        // col grows only after the edit is placed, so a label and its edit share a column: "Teto
        // Inss" gets column 0 and "Data Folha" column 3.
        grade->addWidget(*e, 1, col++);
    }
    return v;
}

void VariaveisEspeciais::mostra(plat::DataSet& f) const
{
    // Without a current record no field is read and the four edits go blank, so an earlier
    // branch's values do not linger. The cursor is not moved here: the caller has to stand on the
    // right branch first.
    const bool vazio = f.isEmpty() || f.eof();
    const auto texto = [&](const char* campo) { return vazio ? QString() : f.fieldByName(QLatin1String(campo)).displayText(); };
    DbTetoInss->setText(texto("TETO_INSS"));
    DbTipoFolha->setText(texto("TIPO_FOL"));
    DbValorMinimo->setText(texto("VLR_MINIMO"));
    DbDataFolha->setText(texto("DATA_FOLHA"));
}
