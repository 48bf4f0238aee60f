/*
 * Prints the personnel documents: agreements, certificates, notices, statements and terms, laid
 * out as text by line and column. Each Imprime... function first reads the typed values, then
 * fills a Rota with two callbacks: aposConfirmar loads the records once the user has confirmed,
 * and emite writes the pages. Imprime runs them in that order around one print session. The
 * callbacks share the function's local variables by reference, which works because Imprime calls
 * them before the function returns. Registro holds a copied row, so the tables are not needed
 * while the pages are written.
 */
#include "documentos.h"

#include "cadastros.h"
#include "entrada.h"
#include "formatos.h"

#include "platform/clock.h"
#include "data/db.h"
#include "platform/messages.h"
#include "schema/codigos.h"
#include "domain/codigofuncionario.h"
#include "shell/globais.h"
#include "shell/valorporextenso.h"

#include <algorithm>

namespace documento {

// Copies the current row into maps keyed by upper-case field name. NULL fields are left out of all
// of them, so a missing entry stands for NULL. The copy stays usable after the data set moves on
// or is gone.
Registro Registro::De(plat::DataSet& ds)
{
    Registro r;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const plat::Field f = ds.field(i);
        if (f.isNull()) continue;
        const QString nome = f.fieldName().toUpper();
        r.m_textos.insert(nome, f.asString());
        // Dates go to their own map and get no integer entry. Text fields also get an integer, so
        // that a code can be compared as a number: "000007" gives 7, and a text that is not a
        // number gives 0.
        if (f.type() == plat::FieldType::Date) r.m_datas.insert(nome, f.asDate());
        else if (f.type() != plat::FieldType::Alpha) r.m_inteiros.insert(nome, f.asInteger());
        else r.m_inteiros.insert(nome, f.asString().trimmed().toLongLong());
    }
    return r;
}

std::optional<Registro> PrimeiraLinha(const QString& tabela)
{
    plat::Table t(QStringLiteral("Folha"), tabela);
    t.open();
    t.first();
    // An empty table is no error here; the caller decides what a missing row means.
    if (t.eof()) return std::nullopt;
    return Registro::De(t);
}

std::optional<Registro> PorChave(const QString& tabela, const QString& campo, const QString& chave)
{
    plat::Table t(QStringLiteral("Folha"), tabela);
    t.open();
    // The key must be in the form the table stores. Callers convert it first, LocalizaPorChave
    // with codfun::Gravado and Cargo with ChaveCodigo3.
    if (!t.findKey({{campo, chave}})) return std::nullopt;
    return Registro::De(t);
}

std::vector<Registro> Linhas(const QString& tabela, const QString& indice)
{
    std::vector<Registro> r;
    plat::Table t(QStringLiteral("Folha"), tabela);
    // The index is chosen before the table is opened, and it sets the order of the rows returned
    // and so the order of the printed documents.
    t.setIndexName(indice);
    t.open();
    for (t.first(); !t.eof(); t.next()) r.push_back(Registro::De(t));
    return r;
}

// An invalid date gives an empty text, so the document prints with a gap instead of a wrong date.
QString DataLonga(const QDate& d) { return d.isValid() ? DataPorExtenso(d) : QString(); }

namespace {

// Any sex other than exactly "F" takes the masculine word, and an unknown or blank status gives an
// empty text. The ficha flag matters only for status D, where the two public functions spell the
// word differently.
QString Palavra(const QString& estCivil, const QString& sexo, bool ficha)
{
    const bool f = sexo == QLatin1String("F");
    const QString c = estCivil.trimmed();
    if (c == QLatin1String("C")) return f ? QStringLiteral("CASADA") : QStringLiteral("CASADO");
    if (c == QLatin1String("S")) return f ? QStringLiteral("SOLTEIRA") : QStringLiteral("SOLTEIRO");
    if (c == QLatin1String("D")) {
        if (ficha) return f ? QStringLiteral("DIVORSIADA") : QStringLiteral("DIVORSIADO");
        return f ? QStringLiteral("DIVORCIADA") : QStringLiteral("DIVORCIADO");
    }
    if (c == QLatin1String("V")) return f ? QStringLiteral("VIUVA") : QStringLiteral("VIUVO");
    return QString();
}

QDate Hoje() { return plat::clock().now().date(); }

// A masked date box: the blanks of its mask are part of the text.
QDate DataDigitada(const QString& rotulo, const QString& texto) { return LeData(texto, rotulo); }

qint64 InteiroDigitado(const QString& rotulo, const QString& texto) { return LeInteiro(texto, rotulo); }

const QString kFuncionarioNaoCadastrado = QStringLiteral("Funcionario Nao Cadastrado");

// The employee of a typed code ("7" finds 000007, or a "7" stored short); shows the message
// when missing.
bool LocalizaPorChave(const QString& codigo, std::optional<Registro>& f)
{
    const QString gravado = codfun::Gravado(QStringLiteral("Folha"), codigo);
    // An empty stored form skips the table and counts as not found. On failure the message has
    // already been shown, so callers only return false to stop the print.
    f = gravado.isEmpty() ? std::nullopt : PorChave(QStringLiteral("CADFUN.db"), QStringLiteral("CODFUN"), gravado);
    if (!f) plat::showMessage(kFuncionarioNaoCadastrado);
    return bool(f);
}

Registro Filial()
{
    const std::optional<Registro> f = PrimeiraLinha(QStringLiteral("FILIAL.db"));
    // Without a branch row the documents still print, from an empty record, instead of stopping.
    return f ? *f : Registro();
}

std::optional<Registro> Cargo(const Registro& f)
{
    if (f.Nulo("CARGO")) return std::nullopt;
    // The position is a number in the employee's row but a three-character text in its own table:
    // 5 is looked up as "005". The NULL test before it keeps an employee without a position from
    // being looked up as "000".
    return PorChave(QStringLiteral("CARGOS.db"), QStringLiteral("COD_CARGOS"), ChaveCodigo3(f.Inteiro("CARGO")));
}

std::optional<Registro> CentroCusto(const Registro& f)
{
    // The cost centre is a text in both tables, so it is looked up just as it stands.
    if (f["CENTCUSTO"].isEmpty()) return std::nullopt;
    return PorChave(QStringLiteral("CENTCUST.db"), QStringLiteral("COD_CCUSTO"), f["CENTCUSTO"]);
}

QString Campo(const std::optional<Registro>& r, const char* campo) { return r ? (*r)[campo] : QString(); }

} // namespace

QString EstadoCivil(const QString& estCivil, const QString& sexo) { return Palavra(estCivil, sexo, false); }
QString EstadoCivilFicha(const QString& estCivil, const QString& sexo) { return Palavra(estCivil, sexo, true); }

int Idade(const QDate& nascimento, const QDate& hoje)
{
    // The difference in years counts one too many until the birthday is reached. Born on
    // 20/06/1980, a person is 39 on 19/06/2020 (40 less 1) and 40 the day after. Someone born on
    // 29 February turns a year older on 1 March in common years. Both dates must be valid.
    int anos = hoje.year() - nascimento.year();
    if (hoje.month() < nascimento.month() || (hoje.month() == nascimento.month() && hoje.day() < nascimento.day()))
        --anos;
    return anos;
}

QString MascaraCnpj(const QString& cgc)
{
    // Only a text of exactly 14 characters is masked: "12345678901234" becomes "12345678/9012-34".
    // Anything else, such as a number typed with its marks, comes back unchanged.
    if (cgc.size() != 14) return cgc;
    return cgc.left(8) + QLatin1Char('/') + cgc.mid(8, 4) + QLatin1Char('-') + cgc.right(2);
}

// Breaks a text into lines of at most largura characters, at spaces where it can. The text's own
// line breaks are kept, including blank lines in the middle, while blank lines at the end are
// dropped, so a blank text gives an empty list. largura must be above zero, or the cutting loop
// would not advance.
QStringList QuebraTexto(const QString& texto, int largura)
{
    QString t = texto;
    // All three kinds of line break become a single one before the split; a pair left as two
    // characters would give an extra blank line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList r;
    for (const QString& paragrafo : t.split(QLatin1Char('\n'))) {
        QString resto = paragrafo;
        while (resto.size() > largura) {
            // The search starts at position largura, one past the last character that fits, so a
            // space just there still allows a full line. "ABCDE FGHIJ KL" at width 11 gives "ABCDE
            // FGHIJ" and "KL"; at width 10 it gives "ABCDE" and "FGHIJ KL".
            int corte = resto.lastIndexOf(QLatin1Char(' '), largura);
            // With no space, or only one at the very start, the piece is cut at the full width.
            // Breaking at a leading space would add an empty line.
            if (corte <= 0) {
                r << resto.left(largura);
                resto = resto.mid(largura);
            } else {
                r << resto.left(corte);
                // Skips the one space the line was broken at; further spaces stay at the start of
                // the next line.
                resto = resto.mid(corte + 1);
            }
        }
        r << resto;
    }
    while (!r.isEmpty() && r.last().trimmed().isEmpty()) r.removeLast();
    return r;
}

void Pagina::Em(int linha, int coluna, const QString& texto)
{
    m_motor.EscreveTexto(linha, coluna, texto);
    // Layouts may write lines in any order and return to an earlier one, so only the highest line
    // number is kept. Emissor::Documento uses m_ultima to see whether the document is longer than
    // a page.
    m_ultima = std::max(m_ultima, linha);
    G().LinhaAtual = std::max(G().LinhaAtual, linha);
}

void Emissor::Documento(const std::function<void(Pagina&)>& layout)
{
    MotorImpressao& m = m_s.motor();
    // A document's last page stays in the engine until the next document starts, and only then
    // goes out. This gives a page break between documents and none before the first; after the
    // last one, Imprime calls Conclui.
    if (m_documentos++ > 0) {
        m.DescarregaPagina();
        m.LimpaPagina();
    }
    Globais& g = G();
    // Reset before the layout runs, because Pagina::Em only ever raises it.
    g.LinhaAtual = 1;
    Pagina p(m);
    layout(p);
    // A longer document: each full page goes out and the rest moves to the top.
    int ultima = p.ultima();
    const int tamanho = g.TamanhoPagina;
    while (tamanho > 0 && ultima > tamanho) {
        m.DescarregaPagina();
        m.DeslocaPagina(tamanho);
        ultima -= tamanho;
    }
}

// Takes one print from the choice of destination to the end of the session and returns true only
// if it got that far. The order matters: records are read after the confirmation, so a cancelled
// print reads none, and before Abre, so a missing employee stops the job before the session is
// opened.
bool Imprime(const Rota& r)
{
    SessaoImpressao s;
    s.EscolheDestino();
    // Only for forms that pick the employee from a list. The others find out in aposConfirmar,
    // after the confirmation, that a code is missing.
    if (r.listaFuncionario && !r.escolhido) {
        plat::showError(QStringLiteral("Selecione o funcionário;"));
        return false;
    }
    if (!SessaoImpressao::Confirma()) return false;
    if (r.aposConfirmar && !r.aposConfirmar()) return false;
    // Tested after aposConfirmar, so with zero copies its messages still appear but nothing is
    // printed.
    if (r.copias <= 0) return false;
    if (!s.Abre(132, 1)) return false;
    Emissor e(s);
    // Each copy runs the whole emite again on the records already loaded. With several employees
    // the copies therefore come out as complete sets, not as repeated pages of one employee.
    for (int c = 0; c < r.copias; ++c) r.emite(e);
    s.Conclui();
    return true;
}

// ---------------------------------------------------------------- working-hours agreement

bool ImprimeAcordo(const OpcoesAcordo& o)
{
    // A blank percentage is accepted: the number stays out of clause 4, and the amount in words is
    // built from the default Moeda. A negative one raises ErroEntrada before any print dialog.
    Moeda pct;
    QString pctTexto;
    if (!o.percentual.trimmed().isEmpty()) {
        pct = LeNumero(o.percentual, QStringLiteral("% Horas Extras"));
        // The points are taken out of the formatted number, so no thousands mark appears in the
        // clause.
        pctTexto = FormataN(pct, 0).remove(QLatin1Char('.'));
    }
    if (pct.sinal() < 0) throw ErroEntrada(QStringLiteral("O valor deve ser maior ou igual a 0,00"));
    // Money is held as a whole number scaled by kEscala. The cast comes before the division so
    // that the fraction is not lost.
    const QString extenso = TValorPorExtenso::Extenso(static_cast<long double>(pct.bruto()) / Moeda::kEscala,
                                                      QStringLiteral("REAL"), QStringLiteral("REAIS"), ttMaiuscula);
    // The layout reads entries 0 to 15 without checking, four for each of the four day lines.
    // Missing ones are filled with the blank time mask, which leaves room to write the hours by
    // hand.
    QStringList h = o.horas;
    while (h.size() < 16) h << QStringLiteral("  :  ");

    std::vector<Registro> funcs;
    Registro fil;
    Rota r;
    r.aposConfirmar = [&] {
        fil = Filial();
        // An empty code takes every employee in the table; otherwise schema::mesmoCodigo decides
        // the match. Each record found gets its own document.
        for (const Registro& f : Linhas(QStringLiteral("CADFUN.db")))
            if (o.codfun.isEmpty() || schema::mesmoCodigo(o.codfun, f["CODFUN"])) funcs.push_back(f);
        return true;
    };
    r.emite = [&](Emissor& e) {
        for (const Registro& f : funcs)
            e.Documento([&](Pagina& p) {
                p.Em(2, 17, QStringLiteral("ACORDO PARA PRORROGAÇAO DE HORARIO DE TRABALHO"));
                p.Em(3, 17, Rep(46, '='));
                p.Em(6, 8, QStringLiteral("Por este particular instrumento de acordo para prorrogacao de horario de trabalho, com compensacao semanal, firmando entre"));
                p.Em(7, 1, QStringLiteral("partes, de um lado, como EMPREGADORA, a firma ") + fil["NOME"] + QStringLiteral(" , estabelecida em"));
                p.Em(8, 1, fil["FIL_CIDADE"] + QStringLiteral(", na ") + fil["FIL_ENDERE"] + QStringLiteral(" de outro EMPREGADO ") + f["NOME"] + QStringLiteral(", "));
                p.Em(9, 1, QStringLiteral("Codigo ") + f["CODFUN"] + QStringLiteral(" nascido em, ") + f["DT_NASC"] +
                               EstadoCivil(f["EST_CIVIL"], f["SEXO"]) + QStringLiteral(", portador da CTPS ") + f["NR_CART"] +
                               QStringLiteral("/") + f["SERIE"] + QStringLiteral(", fica justo e acordado o seguinte:"));
                p.Em(10, 1, QStringLiteral("1. A empregadora, usando da faculdade conierida pelo artigo 7º, inciso 8 da constituicao federal, prorrgada o horario normal de"));
                p.Em(11, 1, QStringLiteral("trabalho diario dentro da quadro a seguir transcrito:"));
                const QString caixa = QStringLiteral("+") + Rep(55, '-') + QStringLiteral("+");
                p.Em(12, 1, caixa);
                // Four entries in a row make one day: par(4) prints h[4]/h[5] e h[6]/h[7].
                const auto par = [&](int i) { return h[i] + QStringLiteral("/") + h[i + 1] + QStringLiteral(" e ") + h[i + 2] + QStringLiteral("/") + h[i + 3]; };
                p.Em(13, 1, QStringLiteral("|- Segunda a Sexta ") + par(0) + Rep(12, ' ') + QStringLiteral("|"));
                // The blanks after the hours close each box line at column 57, the width of the
                // border (1 + 55 + 1). Here that is 23 characters of label, 25 of hours, 8 blanks
                // and the bar. A changed label needs its blanks changed too.
                p.Em(14, 1, QStringLiteral("|- Sabado = Compensado ") + par(4) + QStringLiteral("        |"));
                p.Em(15, 1, QStringLiteral("|- Domingo = Descanso Semanal ") + par(8) + QStringLiteral(" |"));
                // The day name on this line is typed by the user and varies in length, so the
                // closing bar is placed on its own at column 57 instead of being padded.
                p.Em(16, 1, QStringLiteral("|- ") + o.dia4 + QStringLiteral(" ") + par(12));
                p.Em(16, 57, QStringLiteral("|"));
                p.Em(17, 1, caixa);
                p.Em(19, 1, QStringLiteral("2. A Empregadora, compensado o excesso da horario nos cinco primeiros dias de cada semana suprima, de maneira parcial ou total,"));
                p.Em(20, 1, QStringLiteral("o trabalho aos sabados."));
                p.Em(22, 1, QStringLiteral("3.Devido as circunstancias de excesso de horario nos cinco primeiros dias, aludido na clausula anterior, ser compensado madiante"));
                p.Em(23, 1, QStringLiteral("supressao parcial ou total do trabalho aos sabados, ficando assim, o todo semanal dentro dos limites legais, nenhum acrescimo ou"));
                p.Em(24, 1, QStringLiteral("adicional salarial sera devido pela empregadora ao empregado."));
                p.Em(26, 1, QStringLiteral("4. Convencionam as partes que, a duracao do horario de trabalho podera exceder o limite convencionado, caso em que a remuneracao"));
                p.Em(27, 1, QStringLiteral("correspondente tera adicional de ") + pctTexto + QStringLiteral("( ") + extenso + QStringLiteral(" ) ") +
                                QStringLiteral(" superior aquela remuneracao de hora normal."));
                p.Em(29, 1, QStringLiteral("5. O empregado signatario do presente, de modo expresso e com inteiro conhecimento de causa, acorda com o acima clausulado,"));
                p.Em(30, 1, QStringLiteral("ficando as condicoes ora estabelecidas vinculadas ao respectivo contrato de trabalho."));
                p.Em(33, 1, QStringLiteral("Estando, assim justos e acordados, empregadora e empregado firmam o presente consoante os ditames legais."));
                // The agreement carries the employee's admission date, not the day of printing; a
                // missing date leaves only the city.
                p.Em(36, 35, fil["FIL_CIDADE"] + QStringLiteral(", ") + DataLonga(f.Data("DT_ADMIS")));
                p.Em(39, 1, QStringLiteral("_____________________________                   ______________________________"));
                p.Em(40, 1, QStringLiteral("       EMPREGADO                                           EMPREGADOR"));
                p.Em(43, 1, QStringLiteral("_____________________________"));
                p.Em(44, 1, QStringLiteral(" RESPONSAVEL LEGAL(SE MENOR)"));
                p.Em(47, 1, QStringLiteral("_____________________________                   ______________________________"));
                p.Em(48, 1, QStringLiteral("     TESTEMUNHA                                           TESTEMUNHA"));
                p.Regra(49);
            });
    };
    return Imprime(r);
}

// ---------------------------------------------------------------- health certificate

bool ImprimeAtestado(const OpcoesAtestado& o)
{
    // These variables are filled by aposConfirmar and read by emite, so they are declared outside
    // both.
    std::optional<Registro> f;
    Registro fil;
    QString idade, cargo;
    Rota r;
    r.listaFuncionario = true;
    // Imprime refuses an empty choice before the confirmation is asked for.
    r.escolhido = !o.codfun.isEmpty();
    r.copias = o.copias;
    r.aposConfirmar = [&] {
        if (!LocalizaPorChave(o.codfun, f)) return false;
        fil = Filial();
        // Without a valid birth date the age stays empty, because Idade needs two valid dates.
        if (f->Data("DT_NASC").isValid()) idade = QString::number(Idade(f->Data("DT_NASC"), Hoje()));
        // A missing position gives an empty text and no message, unlike in ImprimePedDemissao.
        cargo = Campo(Cargo(*f), "NOME_CARGO");
        return true;
    };
    r.emite = [&](Emissor& e) {
        e.Documento([&](Pagina& p) {
            // f has a value here, because Imprime runs emite only after aposConfirmar has returned
            // true.
            const Registro& c = *f;
            const auto empresa = [&](int l) {
                p.Em(l, 1, QStringLiteral("Empresa.: ") + fil["NOME"]);
                p.Em(l, 55, QStringLiteral("CGC.....: ") + fil["CGC"]);
                p.Em(l + 1, 1, QStringLiteral("Endereco: ") + fil["FIL_ENDERE"]);
                p.Em(l + 1, 55, QStringLiteral("Cidade: ") + fil["FIL_CIDADE"]);
                p.Em(l + 2, 1, QStringLiteral("Bairro..: ") + fil["FIL_BAIRRO"]);
                p.Em(l + 2, 55, QStringLiteral("Cep.....: ") + fil["FIL_CEP"]);
                p.Em(l + 2, 77, QStringLiteral("Est: ") + fil["FIL_ESTADO"]);
            };
            if (o.meiaPagina) {
                p.Em(2, 30, QStringLiteral("ATESTADO DE SAUDE OCUPACIONAL (ASO)"));
                p.Em(3, 1, QStringLiteral("(  )ADMISSIONAL                           (  )RETORNO AO TRABALHO                    (  )DOENCA OCUPACIONAL"));
                p.Em(4, 1, QStringLiteral("(  )PERIODO                               (  )MUDANCA DE FUNCAO                      (  )ACIDENTE DE TRABALHO"));
                p.Em(5, 1, QStringLiteral("(  )DEMISSIONAL                           (  )PARTO                                  (  )DOENCA/ACIDENTE"));
                p.Em(6, 7, QStringLiteral("Atesto para fins de cumprimento da NR 7 (Portaria 24 de 29/12/94) que o Sr.(a) ") + c["NOME"] + QStringLiteral(" com"));
                p.Em(7, 1, idade + QStringLiteral(" anos, RG Nro. ") + c["RG"] + QStringLiteral(", Funcao ") + cargo +
                               QStringLiteral(", Exercendo a mesma Ha____Anos, Submeteu-se a ANALISE CLINICA/OCUPACIONAL"));
                p.Em(8, 1, QStringLiteral("e EXAME FISICO Tendo o resultado considerado :"));
                p.Em(9, 1, QStringLiteral("(  ) APTO                        (  ) INAPTO"));
                p.Em(10, 1, QStringLiteral("Realizou os seguintes exames complementares :"));
                for (int l = 11; l <= 14; ++l) p.Em(l, 1, QStringLiteral("____/_____/____ ") + Rep(116, '_'));
                p.Em(15, 1, QStringLiteral("Observacao....: ") + Rep(116, '_'));
                empresa(16);
                p.Em(19, 1, QStringLiteral("RECEBI A COPIA DO (ASO)                                                            ____________________________________,___/___/___"));
                p.Em(21, 1, Rep(49, '_') + Rep(30, ' ') + Rep(50, '_'));
                p.Em(22, 1, QStringLiteral("              Assinatura Funcionario                                                  Assinatura Medico e CRM (Carimbo)"));
                p.Regra(23);
                return;
            }
            empresa(2);
            p.Em(7, 25, QStringLiteral("ATESTADO DE SAUDE OCUPACIONAL (ASO)"));
            p.Em(8, 36, QStringLiteral("EXAME MEDICO"));
            p.Em(11, 1, QStringLiteral("(  )EXAME ADMISSIONAL                  (  )DOENCA OCUPACIONAL"));
            p.Em(12, 1, QStringLiteral("(  )EXAME PERIODICO                    (  )ACIDENTE DE TRABALHO"));
            p.Em(13, 1, QStringLiteral("(  )EXAME DEMISSIONAL                  (  )DOENCA/ACIDENTE"));
            p.Em(14, 1, QStringLiteral("(  )MUDANCA DE FUNCAO                  (  )PARTO"));
            p.Em(15, 1, QStringLiteral("(  )RETORNO AO TRABALHO APOS___ DIAS"));
            p.Em(16, 10, QStringLiteral("Atesto, para fins de cumprimento da nr-7 da portaria 3214/78, alterada pelas portarias numero 24/94 e 08 de 08/05/95"));
            p.Em(17, 1, QStringLiteral("do ministerio do trabalho, que o Sr. ") + c["NOME"] + QStringLiteral(" com ") + idade +
                            QStringLiteral(" anos, Registro numero ") + c["CODFUN"] + QStringLiteral(" na funcao"));
            p.Em(18, 1, QStringLiteral("de ") + cargo + QStringLiteral(", exercendo a mesma Ha__________ anos, com CTPS Numero ") + c["NR_CART"] +
                            QStringLiteral("/") + c["SERIE"] + QStringLiteral("/") + c["SIGLA"] + QStringLiteral(", RG ") + c["RG"]);
            p.Em(19, 1, QStringLiteral("foi por mim examinado nesta data e considerado fisicamente:"));
            p.Em(21, 25, QStringLiteral("(  )APTO                 (  )INAPTO"));
            p.Em(23, 25, QStringLiteral("RISCOS OCUPACIONAIS"));
            p.Em(24, 25, QStringLiteral("(  )PRESENTES            (  )AUSENTES"));
            p.Em(26, 5, QStringLiteral("(  )FISICOS   (  )QUIMICOS   (  )ERGONOMICOS   (  )BIOLOGICOS   (  )OUTROS"));
            p.Em(27, 5, QStringLiteral("Realizou os seguintes procedimentos medicos/exames complementares:"));
            p.Em(28, 5, QStringLiteral("DATA                           EXAMES"));
            for (int l = 30; l <= 36; ++l) p.Em(l, 1, QStringLiteral("____/____/____  ") + Rep(65, '_'));
            p.Em(37, 1, QStringLiteral("Observacao....: ") + Rep(65, '_'));
            p.Em(38, 17, Rep(65, '_'));
            p.Em(41, 1, QStringLiteral("RECEBI COPIA DO ASO"));
            p.Em(42, 42, QStringLiteral("___________________________ ____/____/____"));
            p.Em(43, 1, Rep(37, '_') + QStringLiteral("    ") + Rep(38, '_'));
            p.Em(44, 1, QStringLiteral("      Assinatura Funcionario                Assinatura Medico Examinador CRM"));
            p.Em(45, 42, Rep(38, '_'));
            p.Em(46, 42, QStringLiteral("  Assinatura Medico Cordenador e CRM"));
            p.Regra(48);
        });
    };
    return Imprime(r);
}

// ---------------------------------------------------------------- deduction authorisation

bool ImprimeAutorizacao(const QString& codfun)
{
    // Employee and branch are loaded by aposConfirmar and used by emite, which therefore needs no
    // check of its own for a missing employee.
    std::optional<Registro> f;
    Registro fil;
    Rota r;
    r.listaFuncionario = true;
    r.escolhido = !codfun.isEmpty();
    r.aposConfirmar = [&] {
        fil = Filial();
        // The result of the lookup decides whether the print goes on; the message for a missing
        // employee has been shown by then.
        return LocalizaPorChave(codfun, f);
    };
    r.emite = [&](Emissor& e) {
        e.Documento([&](Pagina& p) {
            const Registro& c = *f;
            p.Em(2, 53, QStringLiteral("A U T O R I Z A C A O"));
            p.Em(5, 4, QStringLiteral("Eu, ") + c["NOME"] + QStringLiteral(" ,codigo ") + c["CODFUN"] +
                           QStringLiteral(" funcionario regularmente contratado pelo regime da CLT- Consolidacao "));
            p.Em(6, 1, QStringLiteral("das leis do trabalho - conforme CTPS ") + c["NR_CART"] + QStringLiteral(" , ") + c["SERIE"] +
                           QStringLiteral(" ") + fil["NOME"] + QStringLiteral(" estabelecida em ") + fil["FIL_CIDADE"]);
            p.Em(7, 1, QStringLiteral("inscrita no CGC-MF sob o nº ") + fil["CGC"] +
                           QStringLiteral(", autorizo o empregador a descontar mensalmente de minha remuneracao ou de qualquer outra importancia"));
            p.Em(8, 1, QStringLiteral("decorrentes do vinculo existente, os valores gastos ou autorizados por mim gastar e pagos pelo empregador, tais como:"));
            p.Em(9, 6, QStringLiteral("-Alugueis;"));
            p.Em(10, 6, QStringLiteral("-Compra de materiais;"));
            p.Em(11, 6, QStringLiteral("-Emprestimos em geral;"));
            p.Em(12, 6, QStringLiteral("-Despesas com farmacia;"));
            p.Em(13, 6, QStringLiteral("-consultas medicas, Odontologicas e servicos correlatos;"));
            p.Em(14, 6, QStringLiteral("-Mensalidades de Associacao dos funcionarios, bem como as compras efetuadas em lojas conveniadas;"));
            p.Em(15, 6, QStringLiteral("-Outros gastos como:"));
            p.Em(16, 9, QStringLiteral("-Mensalidades em clubes, sociedades, associacoes esportivas e servicos;"));
            p.Em(17, 9, QStringLiteral("-Vale-refeicao;"));
            p.Em(18, 9, QStringLiteral("-Vale-Transposte;"));
            // From column 2, so that the last word stays within the 132 columns.
            p.Em(19, 2, QStringLiteral("  Declaro ainda estar ciente de que a empresa descontara todo o valor no mes que efetuar o pagamento, cabenmdo exclusivamente a mim"));
            p.Em(20, 1, QStringLiteral("controlar para que estes gastos nao ultrapassem o valor que tenho a receber naquele mes."));
            // Dated with the admission, as in ImprimeAcordo, so a reprint years later carries the
            // same date.
            p.Em(21, 1, fil["FIL_CIDADE"] + QStringLiteral(", ") + DataLonga(c.Data("DT_ADMIS")));
            p.Em(24, 27, QStringLiteral("_______________________________      ______________________________"));
            p.Em(25, 27, QStringLiteral("            EMPREGADO                          EMPREGADOR          "));
            p.Em(28, 27, QStringLiteral("_______________________________"));
            p.Em(29, 27, QStringLiteral("      RESPONSAVEL LEGAL        "));
            p.Em(32, 27, QStringLiteral("________________________________     ______________________________"));
            p.Em(33, 27, QStringLiteral("         TESTEMUNHA                             TESTEMUNHA         "));
            p.Regra(34);
        });
    };
    return Imprime(r);
}

// ---------------------------------------------------------------- protective equipment

bool ImprimeEpi(const OpcoesEpi& o)
{
    // The date and the equipment text are prepared before Imprime, so the user is asked nothing
    // about the print until they have been read.
    const QDate emissao = DataDigitada(QStringLiteral("Data Emissão"), o.dataEmissao);
    // Wrapped to the full 132 columns, since each line is printed from column 1.
    const QStringList lista = QuebraTexto(o.equipamentos, 132);
    std::optional<Registro> f;
    Registro fil;
    Rota r;
    r.listaFuncionario = true;
    r.escolhido = !o.codfun.isEmpty();
    r.aposConfirmar = [&] {
        fil = Filial();
        return LocalizaPorChave(o.codfun, f);
    };
    r.emite = [&](Emissor& e) {
        e.Documento([&](Pagina& p) {
            p.Em(2, 24, QStringLiteral("COMPROVANTE DE RECEBIMENTO DE EPI"));
            p.Em(3, 24, Rep(34, '='));
            p.Em(6, 1, QStringLiteral("Eu, ") + (*f)["NOME"] + QStringLiteral(", ") +
                           QStringLiteral("declaro que de acordo com a Legislacao Trabalhalista, estabelecida em seu Artigo"));
            p.Em(7, 1, QStringLiteral("630, Inc. III E IV da CLT recebi e faco uso de todos os equipamentos de protecao para seguranca tais como :"));
            for (int i = 0; i < lista.size(); ++i) p.Em(9 + i, 1, lista[i]);
            const int local = std::max(12, 9 + int(lista.size()) - 1 + 2);
            p.Em(local, 30, fil["FIL_CIDADE"] + QStringLiteral(", ") + DataLonga(emissao));
            p.Em(local + 3, 43, Rep(30, '_'));
            // The word shares its line with the rule and is written after it: columns 54 to 63 lie
            // inside the rule's 43 to 72.
            p.Em(local + 3, 54, QStringLiteral("ASSINATURA"));
        });
    };
    return Imprime(r);
}

// ---------------------------------------------------------------- vacation notice

bool ImprimeAvisoFerias(const OpcoesAvisoFerias& o)
{
    // All six typed values are read before anything is asked or loaded. The codes are read as
    // numbers, so that the range test below does not depend on leading zeros.
    const qint64 codIni = InteiroDigitado(QStringLiteral("Código Inicial"), o.codigoInicial);
    const qint64 codFim = InteiroDigitado(QStringLiteral("Código Final"), o.codigoFinal);
    const QDate ini = DataDigitada(QStringLiteral("Data Inicial"), o.dataInicial);
    const QDate fim = DataDigitada(QStringLiteral("Data Final"), o.dataFinal);
    const QDate emissao = DataDigitada(QStringLiteral("Data Emissão"), o.dataEmissao);
    const QDate recebimento = DataDigitada(QStringLiteral("Data Recebimento"), o.dataRecebimento);

    std::vector<Registro> funcs;
    Registro fil;
    Rota r;
    r.copias = o.copias;
    r.aposConfirmar = [&] {
        fil = Filial();
        // Only the exact text "Nome" selects the name index; any other value passes an empty index
        // name.
        const QString indice = o.ordem == QLatin1String("Nome") ? QStringLiteral("NOMEFUNCIONARIO") : QString();
        for (const Registro& f : Linhas(QStringLiteral("CADFUN.db"), indice)) {
            // Keeps employees whose CONDICAO is 1, and the next test leaves out those whose
            // VINCULO is 99.
            if (f.Inteiro("CONDICAO") != 1 || f.Nulo("CONDICAO")) continue;
            if (f.Inteiro("VINCULO") == 99) continue;
            // Only employees whose calculation status is the vacation calculation.
            if (f.Inteiro("CALCULO") != 1 || f.Nulo("CALCULO")) continue;
            const qint64 cod = f.Inteiro("CODFUN");
            // Both ends of the code range are included, as are both ends of the date range below.
            if (cod < codIni || cod > codFim) continue;
            const QDate gozo = f.Data("DT_IGOZFER");
            // Selects by the first day of the vacation. An employee without that date is left out,
            // whatever the range.
            if (!gozo.isValid() || gozo < ini || gozo > fim) continue;
            funcs.push_back(f);
        }
        // Returning false here ends the job before the session is opened, so an empty selection
        // prints nothing.
        if (funcs.empty()) plat::showMessage(QStringLiteral("Nenhum funcionário selecionado"));
        return !funcs.empty();
    };
    r.emite = [&](Emissor& e) {
        for (const Registro& f : funcs)
            e.Documento([&](Pagina& p) {
                p.Em(3, 34, QStringLiteral("- AVISO DE FERIAS -"));
                p.Em(5, 10, QStringLiteral("Ao Funcionario ") + f["NOME"].trimmed() + QStringLiteral(", ") + QStringLiteral("Cod: ") + f["CODFUN"]);
                // Two periods appear in the notice: here the one in which the right was earned,
                // from DT_INIFERI to DT_FINFERI, and on the next line the days of rest, from
                // DT_IGOZFER to DT_FGOZFER.
                p.Em(7, 10, QStringLiteral("Tendo V.sa direito a ferias relativas ao periodo ") + DataLonga(f.Data("DT_INIFERI")) +
                                QStringLiteral(" a ") + DataLonga(f.Data("DT_FINFERI")) + QStringLiteral("."));
                p.Em(8, 1, QStringLiteral("Com o presente levamos ao seu conhecimento que Resolevemos concede-las de") +
                               DataLonga(f.Data("DT_IGOZFER")) + QStringLiteral(" a ") + DataLonga(f.Data("DT_FGOZFER")));
                p.Em(9, 1, QStringLiteral("Inclusive pelo que deve V.sa no dia ") + DataLonga(recebimento) +
                               QStringLiteral(" Comparecer a secao pessoal a fim de recebero valor das mesmas."));
                p.Em(13, 30, fil["FIL_CIDADE"] + QStringLiteral(", ") + DataLonga(emissao));
                p.Em(16, 5, Rep(46, '_'));
                p.Em(19, 5, Rep(46, '_'));
                p.Em(20, 19, QStringLiteral("Ciente do Empregado"));
                p.Em(21, 13, QStringLiteral("Carimbo/Assinatura do Empregador"));
            });
    };
    return Imprime(r);
}

// ---------------------------------------------------------------- income statement

bool ImprimeDeclaracao(const OpcoesDeclaracao& o)
{
    // Typed rows as they print: the cells of line 23, empty rows left out.
    QStringList linhas;
    for (const LinhaRendimento& l : o.linhas) {
        // A row counts as empty only when all five cells are blank, so a row with nothing but a
        // description still prints.
        if ((l.mes + l.codigo + l.descricao + l.rendimento + l.imposto).trimmed().isEmpty()) continue;
        // A blank amount becomes blanks of the cell's width, which keeps the bars in place and
        // does not show a zero that nobody typed. The label is handed to LeNumero along with the
        // text.
        const auto valor = [](const QString& t, int largura, const QString& rotulo) {
            // An amount wider than its cell keeps all its digits (never a cut amount).
            return t.trimmed().isEmpty() ? QString(largura, QLatin1Char(' ')) : FormataN(LeNumero(t, rotulo), largura);
        };
        linhas << QStringLiteral("|") + Coluna(l.mes, 3) + QStringLiteral("|") + Coluna(l.codigo, 8) + QStringLiteral("|") +
                      Coluna(l.descricao, 28) + QStringLiteral("|") + valor(l.rendimento, 11, QStringLiteral("Rendimento")) +
                      QStringLiteral("|") + valor(l.imposto, 23, QStringLiteral("Imp. Retido")) + QStringLiteral("|");
    }
    QString data;
    // An untouched date box still holds the slashes and blanks of its mask. These are removed for
    // the test, so that "  /  /    " counts as no date and the cell stays empty.
    if (!o.dataEmissao.trimmed().remove(QLatin1Char('/')).trimmed().isEmpty())
        data = DataDigitada(QStringLiteral("Data Emissão"), o.dataEmissao).toString(QStringLiteral("dd/MM/yyyy"));
    QStringList obs;
    // Wrapped at 77 so that each line and its two bars fill the 79 columns. Blank remarks give no
    // lines, and the two rules around them then follow each other.
    for (const QString& t : QuebraTexto(o.observacoes, 77)) obs << QStringLiteral("|") + Coluna(t, 77) + QStringLiteral("|");

    std::vector<Registro> filiais;
    Rota r;
    r.copias = o.copias;
    r.aposConfirmar = [&] {
        // Every branch in the table gets its own statement with the same typed rows. An empty
        // table still passes this step, but emite then writes nothing.
        filiais = Linhas(QStringLiteral("FILIAL.db"));
        return true;
    };
    r.emite = [&](Emissor& e) {
        for (const Registro& fil : filiais)
            e.Documento([&](Pagina& p) {
                const QString regra = QStringLiteral("+") + Rep(77, '-') + QStringLiteral("+");
                const QString vazia = QStringLiteral("|") + Rep(77, ' ') + QStringLiteral("|");
                p.Em(2, 1, regra);
                p.Em(3, 1, QStringLiteral("|MINSTERIO DA FAZENDA             |COMPROVANTE ANUAL DE RENDIMENTOS PAGOS OU  |"));
                p.Em(4, 1, QStringLiteral("|SECRETARIA DA RECEITA FEDERAL    |  CREDITADOS E DE RETENCAO DE              |"));
                p.Em(5, 1, QStringLiteral("|                                 |IMPOSTO DE RENDA NA FONTE-PESSOA JURIDICA  |"));
                p.Em(6, 1, QStringLiteral("|                                 |  ANO-CALENDARIO: ") + o.anoBase + QStringLiteral("                     |"));
                p.Em(7, 1, vazia);
                p.Em(8, 1, regra);
                p.Em(9, 1, QStringLiteral("1- FONTE PAGADORA"));
                p.Em(10, 1, regra);
                p.Em(11, 1, QStringLiteral("|NOME: ") + fil["NOME"] + QStringLiteral("|"));
                p.Em(11, 53, QStringLiteral("|CNPJ:  ") + MascaraCnpj(fil["CGC"]) + QStringLiteral("|"));
                p.Em(12, 1, vazia);
                p.Em(13, 1, regra);
                p.Em(14, 1, QStringLiteral("2-PESSOA JURIDICA BENEFICIARIA DOS RENDIMENTOS"));
                p.Em(15, 1, regra);
                p.Em(16, 1, QStringLiteral("|NOME: ") + o.nomeBeneficiaria + QStringLiteral("|"));
                p.Em(16, 53, QStringLiteral("|CNPJ:  ") + MascaraCnpj(o.cgcBeneficiaria) + QStringLiteral("|"));
                p.Em(17, 1, vazia);
                p.Em(18, 1, regra);
                p.Em(19, 1, QStringLiteral("3-RENDIMENTOS E IMPOSTO RETIDO NA RENDA"));
                p.Em(20, 1, regra);
                p.Em(21, 1, QStringLiteral("|MES|CODIGO  |DESCRICAO DOS RENDIMENTOS   |RENDIMENTO |IMPOSTO RETIDO         |"));
                p.Em(22, 1, QStringLiteral("|   |RENTECAO|                            |   (R$)    |      (R$)             |"));
                p.Em(23, 1, QStringLiteral("+---+--------+----------------------------+-----------+-----------------------+"));
                int l = 23;
                for (const QString& t : linhas) p.Em(++l, 1, t);
                p.Em(++l, 1, regra);
                p.Em(++l, 1, QStringLiteral("4- INFORMACOES COMPLEMENTARES"));
                p.Em(++l, 1, regra);
                for (const QString& t : obs) p.Em(++l, 1, t);
                p.Em(++l, 1, regra);
                p.Em(++l, 1, QStringLiteral("5- RESPONSAVEL PELAS INFORMACOES"));
                p.Em(++l, 1, regra);
                p.Em(++l, 1, QStringLiteral("|NOME                          |DATA:            |ASSINATURA                  |"));
                // The cells of 30, 17 and 28 characters with four bars again make 79 columns, in
                // line with the headings above.
                p.Em(++l, 1, QStringLiteral("|") + Coluna(o.responsavel, 30) + QStringLiteral("|") + Coluna(data, 17) +
                                 QStringLiteral("|") + Rep(28, ' ') + QStringLiteral("|"));
                // Leaves one line unwritten between the name and the closing rule.
                ++l;
                p.Em(++l, 1, regra);
                p.Em(++l, 1, QStringLiteral("APROVADO IN/SRF NRO 119/2000"));
                p.Em(++l, 1, regra);
            });
    };
    return Imprime(r);
}

// ---------------------------------------------------------------- resignation request

bool ImprimePedDemissao(const OpcoesPedDemissao& o)
{
    // Both dates are typed: emissao dates the request and the employer's receipt, acertos is the
    // day on which the employee is called to be paid.
    const QDate emissao = DataDigitada(QStringLiteral("Data de emissão"), o.dataEmissao);
    const QDate acertos = DataDigitada(QStringLiteral("Data Acertos"), o.dataAcertos);
    std::optional<Registro> f;
    Registro fil;
    QString cargo, custo;
    Rota r;
    r.copias = o.copias;
    r.aposConfirmar = [&] {
        // listaFuncionario is not set for this form, so a missing or unknown code is reported
        // here, after the confirmation, and not by Imprime.
        if (!LocalizaPorChave(o.codigo, f)) return false;
        fil = Filial();
        const std::optional<Registro> c = Cargo(*f);
        // Only the employee is required. A missing position or cost centre shows its message and
        // the document still prints, with that text empty.
        if (!c) plat::showMessage(QStringLiteral("Cargo Nao Cadastrado"));
        const std::optional<Registro> cc = CentroCusto(*f);
        if (!cc) plat::showMessage(QStringLiteral("Centro de Custo Nao Cadastrado"));
        cargo = Campo(c, "NOME_CARGO");
        custo = Campo(cc, "DESC_CUSTO");
        return true;
    };
    r.emite = [&](Emissor& e) {
        e.Documento([&](Pagina& p) {
            const Registro& c = *f;
            const QString lado = QStringLiteral("|") + Rep(19, ' ') + QStringLiteral("|");
            const QString borda = QStringLiteral("+") + Rep(19, '-') + QStringLiteral("+");
            p.Em(2, 55, QStringLiteral("PEDIDO DE DEMISSAO"));
            p.Regra(3);
            p.Em(4, 1, QStringLiteral("Empresa....:") + fil["NOME"]);
            p.Em(5, 1, QStringLiteral("Sr.(a).....: ") + c["NOME"] + QStringLiteral("      ") + QStringLiteral("Codigo.....: ") + c["CODFUN"]);
            p.Em(6, 1, QStringLiteral("Funcao.....: ") + cargo);
            p.Em(7, 1, QStringLiteral("Dep/Sec/Set:") + custo + QStringLiteral("           ") + QStringLiteral("C.T.P.S....: ") + c["NR_CART"] +
                           QStringLiteral("/") + c["SERIE"]);
            p.Regra(8);
            p.Em(9, 5, QStringLiteral("Atraves deste e por motivo de ordem particular, venho apresentar a V.Sas. em carater defenitivo e irrevogavel, o meu pedido de"));
            p.Em(10, 1, QStringLiteral("demissao do emprego que ocupo nessa empresa desde a data de ") + DataLonga(c.Data("DT_ADMIS")));
            p.Em(11, 5, QStringLiteral("Tendo interesse de retirar-me do servico imediatamente, solicito de V.Sas a dispensa de quaisquer formalidades, especialmente"));
            p.Em(12, 1, QStringLiteral("de aviso previo legal."));
            // The top edge of the box and the place and date share this line; after 21 columns of
            // box and 49 blanks the city starts at column 71.
            p.Em(13, 1, borda + Rep(49, ' ') + fil["FIL_CIDADE"] + QStringLiteral(", ") + DataLonga(emissao));
            for (int l : {14, 15, 16, 19, 20}) p.Em(l, 1, lado);
            p.Em(17, 1, lado + Rep(21, ' ') + Rep(72, '-'));
            p.Em(18, 1, lado + Rep(51, ' ') + QStringLiteral("Ciente do Empregado(a)"));
            p.Em(21, 1, lado + Rep(21, ' ') + Rep(72, '-'));
            p.Em(22, 1, lado + Rep(54, ' ') + QStringLiteral("Responsavel Legal"));
            p.Em(23, 1, borda);
            p.Em(24, 1, QStringLiteral("  Polegar Direito:"));
            p.Regra(26);
            p.Em(27, 5, QStringLiteral(" Acusamos o recebimento do seu pedido de demissao datado de ") + DataLonga(emissao) +
                            QStringLiteral(", com o que (Sim/Nao)__________ concordamos."));
            p.Em(29, 1, QStringLiteral("Solicitamos passar por nosso caixa dia ") + DataLonga(acertos) + QStringLiteral(", afim de receber o que de direito."));
            p.Em(31, 1, Rep(42, ' ') + Rep(72, '_'));
            p.Em(32, 1, Rep(66, ' ') + QStringLiteral("Assinatura e Carimbo do empregador"));
            p.Regra(33);
        });
    };
    return Imprime(r);
}

// ---------------------------------------------------------------- resignation with notice

bool ImprimeDemissao(const OpcoesDemissao& o)
{
    // The code is read as a number here, not looked up by key as in the single-employee forms that
    // use LocalizaPorChave.
    const qint64 codigo = InteiroDigitado(QStringLiteral("Código"), o.codigo);
    const QDate emissao = DataDigitada(QStringLiteral("Data de Emissão"), o.dataEmissao);
    std::vector<Registro> funcs;
    Registro fil;
    Rota r;
    r.aposConfirmar = [&] {
        fil = Filial();
        // The whole table is read and the codes are compared as numbers, so 7 finds "000007" as
        // well as "7". If both are stored, each gets its own page.
        for (const Registro& f : Linhas(QStringLiteral("CADFUN.db")))
            if (f.Inteiro("CODFUN") == codigo) funcs.push_back(f);
        if (funcs.empty()) plat::showMessage(kFuncionarioNaoCadastrado);
        return !funcs.empty();
    };
    r.emite = [&](Emissor& e) {
        for (const Registro& c : funcs)
            e.Documento([&](Pagina& p) {
                // One line of the left frame, 26 columns wide: the outer bar, a blank, the inner
                // bar, the letter, 21 blanks and the closing bar. The text of the line follows
                // directly, so texts given below begin at column 27.
                const auto moldura = [](QChar letra) { return QStringLiteral("| |") + letra + Rep(21, ' ') + QStringLiteral("|"); };
                const QString vazio = Rep(104, ' ') + QStringLiteral("|");
                // The word needs its 11 letters: the loop below reads positions 0 to 10 without
                // checking the length.
                const QString letras = QStringLiteral("HOMOLOGACAO");
                p.Em(2, 55, QStringLiteral("PEDIDO DE DEMISSAO  (TRABALHO)"));
                p.Regra(3);
                p.Em(4, 1, QStringLiteral("| +----------------------+") + vazio);
                p.Em(5, 1, QStringLiteral("| |                      |   Ilmos.Srs. ") + fil["NOME"] + Rep(50, ' ') + QStringLiteral("|"));
                // Lines 6 to 27: the frame, with HOMOLOGACAO down the left on the even lines, and
                // the text of the line after it (each line as given, also where it runs past 132).
                QHash<int, QString> textos;
                textos[8] = QStringLiteral("  Desejando afastar-me da atividade que venho exercendo, comunico em carater irrevogavel") + Rep(16, ' ') + QStringLiteral("|");
                textos[9] = QStringLiteral(" que, ao final dos 30 dias contados desta data, deixarei o emprego que ocupo nesta empresa,") + Rep(12, ' ') + QStringLiteral("|");
                textos[10] = QStringLiteral(" formalizando-se a rescisao do contrato de trabalho por minha iniciativa.") + Rep(30, ' ') + QStringLiteral("|");
                textos[13] = Rep(40, ' ') + fil["FIL_CIDADE"] + QStringLiteral(", ") + DataLonga(emissao) + Rep(20, ' ') + QStringLiteral("|");
                textos[17] = Rep(44, ' ') + Rep(50, '-') + Rep(10, ' ') + QStringLiteral("|");
                textos[18] = Rep(45, ' ') + QStringLiteral("Nome: ") + c["NOME"] + QStringLiteral(" Cod: ") + c["CODFUN"] + Rep(10, ' ') + QStringLiteral("|");
                textos[21] = QStringLiteral("   Ciente em ___/___/____.") + Rep(80, ' ') + QStringLiteral("|");
                textos[27] = Rep(43, '-') + Rep(65, ' ') + QStringLiteral("|");
                for (int l = 6; l <= 27; ++l)
                    p.Em(l, 1, moldura(l % 2 == 0 && l <= 26 ? letras[(l - 6) / 2] : QLatin1Char(' ')) + textos.value(l, vazio));
                p.Em(28, 1, QStringLiteral("| +----------------------+   Carimbo e Assinatura do Empregador") + Rep(67, ' ') + QStringLiteral("|"));
                p.Regra(29);
            });
    };
    return Imprime(r);
}

// ---------------------------------------------------------------- family-allowance term

bool ImprimeSalaFami(const OpcoesSalaFami& o)
{
    // The delivery date is typed and goes into the place and date line near the end; the
    // dependants' birth dates come from the table.
    const QDate entrega = DataDigitada(QStringLiteral("Data Entrega"), o.dataEntrega);
    std::optional<Registro> f;
    Registro fil;
    std::vector<Registro> dependentes;
    Rota r;
    r.aposConfirmar = [&] {
        if (!LocalizaPorChave(o.codigo, f)) return false;
        fil = Filial();
        // Dependants are matched by the code's text exactly as stored. They are compared with the
        // code of the record found, not with the typed one, which may be shorter. The employee
        // must therefore be located first.
        for (const Registro& d : Linhas(QStringLiteral("DEPENDE.db")))
            if (d["CODFUN"] == (*f)["CODFUN"]) dependentes.push_back(d);
        return true;
    };
    r.emite = [&](Emissor& e) {
        e.Documento([&](Pagina& p) {
            const Registro& c = *f;
            const QString borda = QStringLiteral("+") + Rep(78, '-') + QStringLiteral("+");
            p.Em(1, 53, QStringLiteral(" T E R M O   D E   R E S P O N S A B I L I D A D E"));
            p.Em(4, 1, QStringLiteral("(CONCESSAO DE SALARIO FAMILIA - PORTARIA Nº MPAS-3040/82)"));
            p.Em(5, 1, borda);
            p.Em(6, 1, QStringLiteral("| EMPRESA:") + fil["NOME"] + QStringLiteral("    MAT:") + fil["CGC"]);
            p.Em(7, 79, QStringLiteral("|"));
            p.Em(8, 1, borda);
            p.Em(9, 1, QStringLiteral("NOME DO SEGURADO:") + c["NOME"] + QStringLiteral("      COD:") + c["CODFUN"]);
            p.Em(10, 79, QStringLiteral("|"));
            p.Em(11, 1, borda);
            p.Em(12, 1, QStringLiteral("CTPS:") + c["NR_CART"] + QStringLiteral("/") + c["SERIE"]);
            p.Em(13, 79, QStringLiteral("|"));
            p.Em(14, 1, borda);
            p.Em(16, 16, QStringLiteral(" N O M E   D O   F I L H O    DT. NASCTO "));
            int l = 18;
            for (const Registro& d : dependentes)
                p.Em(++l, 1, d["NUMERO"] + QStringLiteral("           ") + d["NOME_DEPEN"] + QStringLiteral("   ") + d["DT_NASC"]);
            p.Em(++l, 1, borda);
            // Each entry is a starting column and one printed line. Columns 5 and 6 indent the
            // list of events and the last paragraph.
            const std::pair<int, const char*> termo[] = {
                {1, "    Pelo presente TERMO DE RESPONSABILIDADE declaro estar ciente de que deverei"},
                {1, "comunicar de imediato a ocorrencia dos seguintes fatos ou ocorrencias que"},
                {1, "determina a perda do direito aosalario familia:"},
                {6, "- OBITO DE FILHO"},
                {6, "- CESSACAO DA INVALIDEZDE FILHO INVALIDO"},
                {6, "- SENTENCA JUDICIAL QUE DETERMINE O PAGAMENTO A OUTREM (casos de desquite"},
                {6, "ou seperacao, abandono de filho ou perdado patrio poder)."},
                {5, "Estou ciente, ainda, que a falta de cumprimento do compromisso ora assumindo,"},
                {1, "alem de obrigar a devolucao das importancias recebidas indevidamente, sujeita-me-a"},
                {1, "as penalidades previstas no art. 171 do codigo penal e a rescissao do contrato de"},
                {1, "trabalho, por justa causa, nos termos do art. 482 da consolidacao das leis do"},
                {1, "trabalho."},
                {1, "------------------------------------------------------------------------------"},
            };
            // The literals are plain char text, so they are converted from UTF-8 here; an accent
            // added to a line above must be saved in that encoding.
            for (const auto& [coluna, texto] : termo) p.Em(++l, coluna, QString::fromUtf8(texto));
            ++l; // one blank line
            p.Em(++l, 1, QStringLiteral("Local e Data:") + fil["FIL_CIDADE"] + DataLonga(entrega) + QStringLiteral("."));
            const QString linhaCaixa = QStringLiteral("|") + Rep(68, ' ') + QStringLiteral("|") + Rep(9, ' ') + QStringLiteral("|");
            // The signature box has two cells of 68 and 9 columns and, with its three bars, is 80
            // wide like borda.
            p.Em(++l, 1, QStringLiteral("+") + Rep(68, '-') + QStringLiteral("+") + Rep(9, '-') + QStringLiteral("+"));
            p.Em(++l, 1, linhaCaixa);
            p.Em(++l, 1, linhaCaixa);
            // Written on the same line as the box sides just above, so l is not raised. The rule
            // covers columns 27 to 68, inside the wide cell that ends at column 69. The caption
            // below is placed in the same way.
            p.Em(l, 27, Rep(42, '_'));
            p.Em(++l, 1, linhaCaixa);
            p.Em(l, 27, QStringLiteral("              Assinatura                  "));
            p.Em(++l, 1, linhaCaixa);
            p.Em(++l, 1, borda);
            p.Regra(++l);
        });
    };
    return Imprime(r);
}

// ---------------------------------------------------------------- transport-voucher term

bool ImprimeValeTransporte(const QString& codigo)
{
    // No typed values to read here beyond the code, so all the preparation happens in
    // aposConfirmar.
    std::optional<Registro> f;
    Registro fil;
    QString custo;
    Rota r;
    r.aposConfirmar = [&] {
        if (!LocalizaPorChave(codigo, f)) return false;
        fil = Filial();
        // A missing cost centre leaves only its description empty and shows no message, unlike in
        // ImprimePedDemissao. The code itself still prints, as it comes from the employee's
        // record.
        custo = Campo(CentroCusto(*f), "DESC_CUSTO");
        return true;
    };
    r.emite = [&](Emissor& e) {
        e.Documento([&](Pagina& p) {
            const Registro& c = *f;
            p.Em(2, 40, QStringLiteral("TERMO DE COMPROMISSO DO VALE TRANSPORTE"));
            p.Em(3, 40, Rep(39, '='));
            p.Em(5, 3, QStringLiteral("1- O Vale-Trasnporte sera pago pelo beneficiario ate o limite de 6%(seis por cento) de seu salario (excluidos quaisquer adicionais"));
            p.Em(6, 1, QStringLiteral("ou vantagens) e pelo empregador, no que exceder este limite."));
            p.Em(7, 3, QStringLiteral("2- No caso em que o valor total dos recibos for inferior a 6%(seis p/cento) do salario, o empregador podera optar pelo recebimento"));
            p.Em(8, 1, QStringLiteral("antecipado do Vale-Transporte, cujo valor sera integralmente descontado por ocasiao do pagamento do respectivo salario."));
            p.Em(9, 3, QStringLiteral("3- Nao e permitido substituir o fornecimento do Vale-Transporte por antecipacao em dinheiro ou em qualquer outra forma de"));
            p.Em(10, 1, QStringLiteral("pagamento, salvo no caso de falta ou insuficiencia de estoques de Vale-Transporte."));
            p.Regra(11);
            p.Em(12, 1, QStringLiteral("|NOME:") + c["NOME"] + QStringLiteral("  ") + QStringLiteral("COD:") + c["CODFUN"] + QStringLiteral("  ") +
                            QStringLiteral("CTPS:") + c["NR_CART"] + QStringLiteral("/") + c["SERIE"]);
            p.Em(13, 1, QStringLiteral("|CENTRO DE CUSTO: ") + c["CENTCUSTO"] + QStringLiteral(" ") + custo);
            p.Regra(15);
            p.Em(15, 3, QStringLiteral("O Vale-Transporte e um direito do trabalhador.Faca sua opcao por receber-lo ou nao, assinalando um dos quadro a baixo:"));
            p.Em(16, 1, QStringLiteral("[  ] SIM  [  ] NAO  |"));
            p.Em(17, 1, QStringLiteral("|OBS: Qualquer que seja sua opcao, o formulario, total ou parcialmente prenchido, deve ser encaminhado ao setor pessoal."));
            p.Regra(18);
            p.Em(19, 1, QStringLiteral("|1- Residir na: ") + c["ENDERECO"]);
            p.Em(20, 1, QStringLiteral("|Cidade: ") + c["CIDADE"] + QStringLiteral("  ") + c["UF"] + c["CEP"]);
            p.Em(22, 1, QStringLiteral("|2- Utilizar o(s) seguinte(s) meio(s) de transporte de minha residencia ao trabalho e vice-versa:"));
            p.Em(23, 1, QStringLiteral("[  ]Onibus  [  ]Metro  [  ]Trem  [  ]Onibus e Metro  [  ]Trem e Metro [  ]Onibus e Trem [  ]Outros (especificar)___________________|"));
            p.Em(24, 1, QStringLiteral("|2.1- No Perimetro:"));
            p.Em(25, 1, QStringLiteral("[  ]Municipal  [  ]Intermunicipal  [  ]Interestadual"));
            p.Em(26, 1, QStringLiteral("2.2- Atraves da(s) seguinte(s) operadora(s) (nos casos intermunicipais e interestaduais):"));
            p.Em(27, 1, QStringLiteral("|"));
            p.Em(28, 1, QStringLiteral("|2.3- Utilizando diariamente_____ conducoes para locomover-me de minha residencia ao trabalho ou vice-versa."));
            p.Em(29, 1, QStringLiteral("|3-   Para informacoes complementares, utilize o espaco abaixo."));
            p.Em(30, 1, QStringLiteral("|"));
            p.Em(31, 1, QStringLiteral("|"));
            p.Regra(32);
            p.Em(33, 3, QStringLiteral("Comprometo-me a utilizar as informacoes acima anualmente, ou sempre que ocorrerem alteracoes e utilizar os Vales-Transporte que"));
            p.Em(34, 1, QStringLiteral("me forem concedidos exclusivamente no percurso residencia-trabalho e vice-versa."));
            p.Em(35, 3, QStringLiteral("Estou ciente de que, na hipotese de infrigir tal compromisso, a empresa podera dispensar-me por justa causa, nos termos do art.7º,"));
            p.Em(36, 1, QStringLiteral("p.3º do decreto nº. 95.247/87."));
            p.Em(37, 3, QStringLiteral("Autorizo a empresa ") + fil["NOME"] + QStringLiteral(",") +
                            QStringLiteral("a descontar mensalmente de meus vencimentos, ate o limite de 6%(seis por cento)"));
            p.Em(38, 1, QStringLiteral("do meu salario, o valor destinado a cobrir o fornecimento de Vale-Transporte por mim utilizados."));
            // Dated with the admission, like the agreement and the deduction authorisation;
            // without that date only the city and the comma are printed.
            p.Em(41, 35, fil["FIL_CIDADE"] + QStringLiteral(", ") + DataLonga(c.Data("DT_ADMIS")));
            p.Em(47, 1, QStringLiteral("_____________________________   ______________________________"));
            p.Em(48, 1, QStringLiteral("       EMPREGADO                          EMPREGADOR          "));
            p.Em(53, 1, QStringLiteral("_____________________________"));
            p.Em(54, 1, QStringLiteral(" RESPONSAVEL LEGAL (se menor)"));
            p.Em(58, 1, QStringLiteral("__________________________   ______________________________"));
            p.Em(59, 1, QStringLiteral("      TESTEMUNHA                         TESTEMUNHA        "));
        });
    };
    return Imprime(r);
}

} // namespace documento
