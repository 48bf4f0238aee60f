#pragma once
// A company data folder behind the alias "Folha" with a branch in March 2026 ("F"), the INSS
// ceiling row and helpers that write employees, items, roles and events directly.
#include "calculation/motorcalculo.h"
#include "data/db.h"
#include "platform/messages.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "support/testprefix.h"

#include <QDate>
#include <QProcess>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

// A failed comparison of texts shows the texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Scripted boxes, log and retry answers.
class InteracaoTeste : public InteracaoCalculo {
public:
    void mensagem(const QString& texto) override
    {
        mensagens << texto;
        if (aoMostrar) aoMostrar(texto);
    }
    bool tentaNovamente() override
    {
        ++perguntas;
        if (antesDeResponder) antesDeResponder();
        if (respostas.empty()) return false;
        const bool r = respostas.front();
        respostas.pop_front();
        return r;
    }
    QStringList mensagens;
    std::deque<bool> respostas;
    std::function<void()> antesDeResponder;
    std::function<void(const QString&)> aoMostrar;   // while the box is on screen
    int perguntas = 0;
};

// Another workstation saving a row of the folder while a box is on screen; its reply,
// "GRAVADO <ms>" or "RECUSADO <ms>" (it waits at most 1.5 s for the database).
inline QString GravaDeOutraEstacao(const QString& pasta)
{
    static int vez = 0;
    QProcess p;
    p.start(QStringLiteral(CALC_CRASH_HELPER),
            {QStringLiteral("grava"), pasta, QStringLiteral("%1").arg(++vez % 1000, 3, 10, QLatin1Char('0'))});
    if (!p.waitForFinished(20000)) return QStringLiteral("SEM RESPOSTA");
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// One row of "OCORRENC.db" as the tests compare it.
struct Linha {
    QString hcodigo;
    QString refer;
    QString valor;
    QString centcusto;
    QString flag;
    friend bool operator==(const Linha&, const Linha&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Linha& l)
    {
        return o << "{" << l.hcodigo.toStdString() << " " << l.refer.toStdString() << " " << l.valor.toStdString()
                 << " cc=" << l.centcusto.toStdString() << " flag=" << l.flag.toStdString() << "}";
    }
};

class CalcTest : public PrefixTest {
protected:
    const QString pasta = QStringLiteral("E:\\FOLHA\\TESTE\\");
    InteracaoTeste interacao;

    void SetUp() override
    {
        plat::forceDirectories(pasta);
        schema::criaTabelas(pasta, schema::tabelasEmpresa());
        plat::Aliases::setPath(QStringLiteral("Folha"), pasta);
        grava("FILIAL", {{"CODIGO", "001"}, {"NOME", "EMPRESA TESTE"}, {"DATA_FOLHA", QDate(2026, 3, 1)},
                         {"TIPO_FOL", "F"}, {"FVALOR", 1.0}, {"HORAS_MES", 220.0}, {"HORAS_DESC", 30.0}});
        grava("TABELAS", {{"COD_TABELA", "013"}, {"COL1_TAB", 4190.84}, {"COL2_TAB", 8157.41}, {"COL3_TAB", 14.0}});
    }

    static plat::FieldValues campos(std::initializer_list<std::pair<const char*, QVariant>> v)
    {
        plat::FieldValues r;
        for (const auto& [n, x] : v) r.emplace_back(QString::fromLatin1(n), x);
        return r;
    }

    void grava(const char* tabela, std::initializer_list<std::pair<const char*, QVariant>> v)
    {
        gravaValores(tabela, campos(v));
    }
    void gravaValores(const char* tabela, const plat::FieldValues& v)
    {
        plat::Table t(pasta, QString::fromLatin1(tabela) + QStringLiteral(".db"));
        t.open();
        t.append();
        for (const auto& [n, x] : v) t.fieldByName(n).setValue(x);
        t.post();
    }

    // An active monthly-paid employee; extra values replace or add fields.
    void funcionario(const char* codfun, std::initializer_list<std::pair<const char*, QVariant>> extra = {})
    {
        plat::FieldValues v = campos({{"CODFUN", codfun}, {"NOME", QStringLiteral("FUNC ") + QString::fromLatin1(codfun)},
                                      {"VLR_SALAR", 2200.0}, {"HR_SEMAN", 44}, {"TIPO_PAG", 1}, {"CONDICAO", 1},
                                      {"CALCULO", 1}, {"CALC_FLAG", 0}, {"CENTCUSTO", "CC01"}});
        substitui(v, campos(extra));
        gravaValores("CADFUN", v);
    }
    // An earning of pricing rule 1 and factor 1; extra values replace or add fields.
    void item(const char* hcodigo, std::initializer_list<std::pair<const char*, QVariant>> extra = {})
    {
        plat::FieldValues v = campos({{"HCODIGO", hcodigo}, {"HNOME", QStringLiteral("ITEM ") + QString::fromLatin1(hcodigo)},
                                      {"HPRODESC", 1}, {"HPARAMETRO", 1}, {"HPERC", 1.0}});
        substitui(v, campos(extra));
        gravaValores("HISTFP", v);
    }
    void papel(const char* fcodigo, const char* fhistorico)
    {
        grava("FIXAOCOR", {{"FCODIGO", fcodigo}, {"FDESCRICAO", "PAPEL"}, {"FHISTORICO", fhistorico}});
    }
    void evento(const char* codfun, const char* hcodigo, double refer, double valor, const char* flag = "",
                const char* tipo = "F", const char* mes = "03")
    {
        grava("OCORRENC", {{"OCORRANO", "2026"}, {"OCORRMES", mes}, {"TIPOFOLHA", tipo}, {"HCODIGO", hcodigo},
                           {"CODFUN", codfun}, {"REFER", refer}, {"VALOR", valor}, {"FLAG", flag}});
    }

    // Another user editing the employee's event row of March 2026, type "F" (a cursor holding
    // its lock until it posts or cancels).
    std::unique_ptr<plat::Table> seguraEvento(const char* codfun, const char* hcodigo)
    {
        auto t = std::make_unique<plat::Table>(pasta, QStringLiteral("OCORRENC.db"));
        t->open();
        const bool achou = t->findKey({{QStringLiteral("OCORRANO"), QStringLiteral("2026")}, {QStringLiteral("OCORRMES"), QStringLiteral("03")},
                                       {QStringLiteral("TIPOFOLHA"), QStringLiteral("F")}, {QStringLiteral("HCODIGO"), QString::fromLatin1(hcodigo)},
                                       {QStringLiteral("CODFUN"), QString::fromLatin1(codfun)}});
        EXPECT_TRUE(achou);
        if (achou) t->edit();
        return t;
    }

    // The employee's rows of March 2026 and the type, in item order.
    std::vector<Linha> linhas(const char* codfun, const char* tipo = "F")
    {
        plat::Query q(pasta);
        q.setSql(QStringLiteral("SELECT HCODIGO, REFER, VALOR, CENTCUSTO, FLAG FROM OCORRENC WHERE OCORRANO = '2026'"
                                " AND OCORRMES = '03' AND TIPOFOLHA = :t AND CODFUN = :c ORDER BY HCODIGO"));
        q.setParam(QStringLiteral("t"), QString::fromLatin1(tipo));
        q.setParam(QStringLiteral("c"), QString::fromLatin1(codfun));
        q.open();
        std::vector<Linha> r;
        for (; !q.eof(); q.next())
            r.push_back({q.field(0).asString(), MoedaCampo(q.field(1)).texto(2), MoedaCampo(q.field(2)).texto(2),
                         q.field(3).asString(), q.field(4).asString()});
        return r;
    }

    // Runs the engine as the menu does (or driven, with externa).
    void calcula(const QString& ini = QString(), const QString& fim = QString(), bool externa = true,
                 std::function<void(MotorCalculo&)> prepara = {})
    {
        MotorCalculo m(&interacao);
        m.abre();
        m.CodInicial = ini;
        m.CodFinal = fim;
        m.estado.ChamadaExterna = externa;
        if (prepara) prepara(m);
        m.executa();
        m.fecha();
    }

private:
    static void substitui(plat::FieldValues& v, const plat::FieldValues& extra)
    {
        for (const auto& [n, x] : extra) {
            bool achou = false;
            for (auto& [m, y] : v)
                if (m == n) { y = x; achou = true; }
            if (!achou) v.emplace_back(n, x);
        }
    }
};
