/*
 * Checks the code rules of the schema: the fixed lists behind employee fields, the forms in which
 * codes are stored, shown and compared, the groups of rate-table rows, and the filling of short
 * codes with zeros. Tables of inputs and expected results are run through small functions, and no
 * database is opened. Two tests walk definitions from the catalogue, so that list values and code
 * widths are held against the fields they must fit. A recurring rule is that codes are texts:
 * their order, width and blanks matter, and a zero in a number field names no code.
 */
#include "platform/encoding.h"
#include "schema/codigos.h"
#include "schema/tabelas.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace schema;

TEST(Codigos, PayrollTypesInTheirOrder)
{
    const QStringList esperados = {"F - Folha",        "I - F\u00e9rias",
                                   "D - 13\u00ba Sal\u00e1rio", "A - Adiantamento",
                                   "P - Provis\u00e3o F\u00e9rias",
                                   "Q - Provis\u00e3o 13\u00ba Sal\u00e1rio"};
    EXPECT_EQ(itensTipoFolha(), esperados);
    const QStringList codigos = {TipoFolhaMensal,       TipoFolhaFerias,         TipoFolha13,
                                 TipoFolhaAdiantamento, TipoFolhaProvisaoFerias, TipoFolhaProvisao13};
    for (qsizetype i = 0; i < esperados.size(); ++i) {
        EXPECT_EQ(codigoTipoFolha(esperados[i]), codigos[i]);
    }
    EXPECT_EQ(codigoTipoFolha(""), "");
    EXPECT_TRUE(filialExcluidaDosArquivos("E"));
    EXPECT_FALSE(filialExcluidaDosArquivos("F"));
    EXPECT_TRUE(geradoPorCalculo("*"));
    EXPECT_FALSE(geradoPorCalculo(""));
}

TEST(Codigos, ShortCodesShowWithThreeDigitsAndZeroMatchesNothing)
{
    // Three digits is a least width, not a limit: 1234 stays whole, and the sign is not counted,
    // so -5 becomes -005.
    const std::vector<std::pair<int, QString>> formatos = {
        {5, "005"}, {0, "000"}, {42, "042"}, {999, "999"}, {1234, "1234"}, {-5, "-005"}};
    for (const auto& [n, texto] : formatos)
        EXPECT_EQ(formataCodigoS(n), texto) << n;

    // An employee's CARGO refers to CARGOS COD_CARGOS through "000"; 0 and empty name none.
    EXPECT_EQ(codigoDoCampoS(5), "005");
    EXPECT_EQ(codigoDoCampoS(50), "050");
    // formataCodigoS gives 000 for 0, but a reference to no row must be empty, or a lookup would
    // go searching for a code 000.
    EXPECT_EQ(codigoDoCampoS(0), "");
    EXPECT_EQ(codigoDoCampoS(QVariant()), "");
}

TEST(Codigos, RoleConfiguredFromItemCode001)
{
    // The results match a text comparison with 001, not a numeric one: 0001 is refused because its
    // third character, 0, sorts below 1, and blanks sort below digits.
    const std::vector<std::pair<QString, bool>> casos = {
        {"001", true}, {"150", true}, {"999", true}, {"000", false},
        {"", false},   {"   ", false}, {"00", false}, {"0001", false}};
    for (const auto& [codigo, configurado] : casos)
        EXPECT_EQ(papelConfigurado(codigo), configurado) << codigo.toStdString();
}

// Every list stores the value of each item and shows the same item again when it is read back;
// the values fit the employee fields that offer them.
TEST(Codigos, EveryListRoundTripsThroughItsField)
{
    const plat::TableDef* cadfun = findTable("CADFUN");
    ASSERT_NE(cadfun, nullptr);
    // A fixed count makes a dropped or added list show up here, since the loop alone would accept
    // whatever is left.
    ASSERT_EQ(listasCodigos().size(), 21u);
    for (const ListaCodigos& lista : listasCodigos()) {
        SCOPED_TRACE(lista.campos.join(',').toStdString());
        ASSERT_FALSE(lista.itens.empty());
        for (const QString& campo : lista.campos) {
            const plat::FieldDef* f = findField(*cadfun, campo);
            ASSERT_NE(f, nullptr);
            // Numeric lists belong to Short fields and text lists to the other types; a mismatch
            // would offer the column a value of the wrong type.
            EXPECT_EQ(f->type == plat::FieldType::Short, lista.numerico);
            // Compares addresses: the lookup by field name must return this very entry, so no
            // field may be claimed by two lists.
            EXPECT_EQ(listaCodigos(campo), &lista);
            for (const ItemCodigo& i : lista.itens) {
                if (lista.numerico) {
                    EXPECT_EQ(i.valor.typeId(), QMetaType::Int);
                } else {
                    EXPECT_EQ(i.valor.typeId(), QMetaType::QString);
                    EXPECT_LE(i.valor.toString().size(), f->size);
                }
            }
        }
        // The screen's fixed list maps a text to its value and back: texts and values are
        // each unique in a list.
        QStringList textos;
        QVariantList valores;
        for (const ItemCodigo& i : lista.itens) {
            EXPECT_FALSE(textos.contains(i.texto)) << i.texto.toStdString();
            EXPECT_FALSE(valores.contains(i.valor)) << i.texto.toStdString();
            textos << i.texto;
            valores << i.valor;
            // A ? in the result is taken as a character the code page lacks, so no list text may
            // contain a question mark of its own.
            EXPECT_FALSE(plat::toCp1252(i.texto).contains('?'));
        }
    }
}

// The value an item of a list stores, as the screen's fixed list of the field gives it.
QVariant valorDoTexto(const ListaCodigos& lista, const QString& texto)
{
    // The match is exact, case and trailing blanks included: "Q - Quinquenio " is found only with
    // its final blank.
    for (const ItemCodigo& i : lista.itens)
        if (i.texto == texto) return i.valor;
    // An unknown text and the empty first item both end here as a null, because the empty item is
    // marked by itemVazio and not held in itens.
    return {};
}

TEST(Codigos, ListValuesAsTheScreenStoresThem)
{
    struct Caso {
        const char* campo;
        QString texto;
        QVariant valor;
    };
    const std::vector<Caso> casos = {
        {"CAUS_RESC", "J - Rescisao do contrato de trabalho por iniciativa do empregado.",
         QStringLiteral("J ")},
        {"CAUS_RESC", "H - Rescisao com justa causa por iniciativa do empregador.",
         QStringLiteral("H")},
        {"CAUS_RETOR", "Z5- Outros retornos de afast. temporario e/ou licensa.",
         QStringLiteral("Z5")},
        {"VINCULO", "01-Empregado", 1},
        {"VINCULO", "21-Servidor Publico de cargo efetivo, magistrado, menbro do Ministerio Publico "
                    "e do Tribunal e Conselho de Contas.",
         21},
        {"VINCULO", "", QVariant()},
        {"INSTRUCAO", "03 - 4a Serie Completa do 1a Grau", 3},
        {"NACIONAL", "99 - Estrangeiro", 99},
        {"CONDICAO", "0 - Demitido", 0},
        {"SEXO", "Feminino", QStringLiteral("F")},
        {"RACACOR", "8 - Parda", QStringLiteral("8")},
        {"COD_ADMISS", "71 - Transferencia de entrada Sem onus para o cedente ", QStringLiteral("71")},
        {"TIPO_ENIO", "Q - Quinquenio ", QStringLiteral("Q")},
        {"FLAG_AVISO", "A - Ausencia/Dispensa ", QStringLiteral("A")},
        {"FLAG_FERVC", "N - Nao Calcula", QStringLiteral("N")},
        {"CONDICAO", "2 - Outro", QVariant()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.texto.toStdString());
        const ListaCodigos* lista = listaCodigos(c.campo);
        ASSERT_NE(lista, nullptr);
        const QVariant v = valorDoTexto(*lista, c.texto);
        EXPECT_EQ(v, c.valor);
        // Nullness is compared on its own because 0 is a real CONDICAO value (0 - Demitido), while
        // an unknown text such as 2 - Outro must give null.
        EXPECT_EQ(v.isNull(), c.valor.isNull());
    }
    const ListaCodigos* vinculo = listaCodigos("vinculo");
    ASSERT_NE(vinculo, nullptr);
    EXPECT_TRUE(vinculo->itemVazio);
    EXPECT_EQ(vinculo->itens.size(), 18u);
    EXPECT_EQ(vinculo->itens.front().texto, "01-Empregado");
    EXPECT_FALSE(listaCodigos("SEXO")->itemVazio);
    EXPECT_EQ(listaCodigos("SEXO")->itens.size(), 2u);
    EXPECT_FALSE(listaCodigos("CONDICAO")->itemVazio);
    EXPECT_EQ(valorDoTexto(*listaCodigos("INSTRUCAO"), "03 - 4a Serie Completa do 1a Grau"), 3);
    // A movement code is stored in the form the list holds it.
    EXPECT_EQ(valorDoTexto(*listaCodigos("CAUS_RESC"), "J - Rescisao do contrato de trabalho por iniciativa do empregado."),
              formaGravadaMovimento("J"));
    // Both fields share one list, hence the comparison of addresses.
    EXPECT_EQ(listaCodigos("CAUS_RETOR"), listaCodigos("CAUS_RESC"));
    EXPECT_EQ(listaCodigos("NOME"), nullptr);
}

TEST(Codigos, MovementCodes)
{
    QStringList codigos;
    for (const ItemCodigo& i : listaCodigos(QStringLiteral("CAUS_RESC"))->itens) codigos << i.valor.toString();
    ASSERT_EQ(codigos.size(), 33);
    for (const QString& c : codigos) {
        // H is the one code stored with a single character; the other 32 take two, with a blank at
        // the end where the code is one letter, as in "J ".
        if (c == QLatin1String("H"))
            continue;
        EXPECT_EQ(c.size(), 2) << c.toStdString();
        EXPECT_EQ(formaGravadaMovimento(c), c);
    }
    EXPECT_EQ(codigos.count("J "), 1);
    EXPECT_EQ(codigos.count("H"), 1);

    struct Caso {
        const char* a;
        const char* b;
        bool igual;
    };
    // Blanks at the end are ignored, those at the front are not: J equals "J ", but " J" differs
    // from J. An empty code equals one made of blanks.
    const std::vector<Caso> casos = {{"J", "J ", true},  {"J ", "J ", true}, {"H", "H ", true},
                                     {"I1", "I2", false}, {"J ", "K ", false}, {"", "  ", true},
                                     {" J", "J", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(mesmoCodigoMovimento(c.a, c.b), c.igual) << c.a << "|" << c.b;

    // The stored form works both ways: J gains a blank, while H loses the one it was given. A code
    // already in stored form, or an empty one, is unchanged.
    EXPECT_EQ(formaGravadaMovimento("J"), "J ");
    EXPECT_EQ(formaGravadaMovimento("H "), "H");
    EXPECT_EQ(formaGravadaMovimento("I1"), "I1");
    EXPECT_EQ(formaGravadaMovimento(""), "");
}

TEST(Codigos, RateTableWalksStopAtTheFirstCodePastTheGroup)
{
    // Row codes of a full table, put in key order: the two-character vacation rows sort after
    // every code that begins with "0".
    QStringList linhas = {"35", "31", "32", "33", "34", "021", "020", "013", "012", "011", "010",
                          "014", "005", "004", "003", "002", "001", "006", "36"};
    // lower_bound in the walk below is defined only on sorted input, and the list above is not in
    // order.
    std::sort(linhas.begin(), linhas.end());
    // The walk of the calculations: from the group's first code in key order while noGrupo holds.
    const auto percorre = [](const GrupoTabela& g, const QStringList& emOrdem) {
        QStringList r;
        // Starts at the first code not below primeiro, so a missing first row does not prevent the
        // walk; with only 006 and 010 present, the walk for TabelaIrrf lands on 006 and ends at
        // once.
        auto it = std::lower_bound(emOrdem.begin(), emOrdem.end(), g.primeiro);
        for (; it != emOrdem.end() && noGrupo(g, *it); ++it) r << *it;
        return r;
    };
    EXPECT_EQ(percorre(TabelaIrrf, linhas), QStringList({"001", "002", "003", "004", "005"}));
    EXPECT_EQ(percorre(TabelaInss, linhas), QStringList({"010", "011", "012", "013"}));
    EXPECT_EQ(percorre(TabelaFaltasFerias, linhas), QStringList({"31", "32", "33", "34"}));
    EXPECT_EQ(percorre(TabelaIrrf, {"006", "010"}), QStringList{});
    EXPECT_EQ(percorre(TabelaInss, {}), QStringList{});

    // fim is the first code outside the group, not the last one in it: 014 ends the walk of
    // TabelaInss but is not part of it.
    EXPECT_EQ(TabelaIrrf.fim, "006");
    EXPECT_EQ(TabelaInss.fim, "014");
    EXPECT_EQ(TabelaFaltasFerias.fim, "35");
    EXPECT_TRUE(noGrupo(TabelaInss, TabelaTetoInss));
    EXPECT_FALSE(noGrupo(TabelaInss, TabelaSalarioFamilia));
    // Codes compare as text: 031 sorts below 31 and is out, while 345 lies between 34 and 35 and
    // is in, even with three characters.
    EXPECT_FALSE(noGrupo(TabelaFaltasFerias, "031"));
    EXPECT_TRUE(noGrupo(TabelaFaltasFerias, "345"));
    EXPECT_EQ(TabelaDeducaoDependente, "021");
}

TEST(Codigos, OtherCodesAndBranchModes)
{
    // meioDiaGozo accepts either case, whereas pagaSaldoSalario takes the capital S only.
    EXPECT_TRUE(meioDiaGozo("f"));
    EXPECT_TRUE(meioDiaGozo("F"));
    EXPECT_FALSE(meioDiaGozo("A"));
    EXPECT_TRUE(meioDiaAbono("a"));
    EXPECT_FALSE(meioDiaAbono(""));
    EXPECT_TRUE(pagaSaldoSalario("S"));
    EXPECT_FALSE(pagaSaldoSalario("s"));
    EXPECT_FALSE(pagaSaldoSalario("N"));
    EXPECT_EQ(AlteracaoCadastral, "E  ");
    EXPECT_EQ(InscricaoCnpj, "1");
    EXPECT_EQ(InscricaoCei, "2");

    EXPECT_TRUE(associacaoValorFixo(0));
    EXPECT_FALSE(associacaoValorFixo(1));
    EXPECT_TRUE(aplicaDissidio(1));
    EXPECT_FALSE(aplicaDissidio(0));
    EXPECT_FALSE(aplicaDissidio(-1));
    EXPECT_TRUE(calculaComissao(1));
    EXPECT_FALSE(calculaComissao(2));
}

#include "schema/papeis.h"

TEST(Papeis, AverageRolesBySection)
{
    using namespace schema::papel;
    EXPECT_EQ(mediaFeriasHoras(0), "551");
    EXPECT_EQ(media13Valor(1), "782");
    // (0, 4) and (4, 0) give different roles, 505 and 541, so swapped arguments would show here.
    EXPECT_EQ(mediaRescisaoHoras(0, 4), "505");
    EXPECT_EQ(mediaRescisaoHoras(4, 0), "541");
    EXPECT_EQ(mediaRescisaoValor(2, 1), "766");
    EXPECT_EQ(mediaRescisaoValor(4, 1), "770");
    // Sections run from 0 to 4; 5 must throw instead of yielding a role code that belongs to
    // something else.
    EXPECT_THROW(mediaFeriasHoras(5), std::out_of_range);
    EXPECT_THROW(mediaRescisaoValor(5, 0), std::out_of_range);
}

TEST(Codigos, ShortCodesFilledToTheirKindsWidth)
{
    struct Caso {
        TipoCodigo tipo;
        const char* digitado;
        const char* gravado;
    };
    // Blanks around the code are dropped and digits are filled on the left up to the width of the
    // kind: 7 becomes 000007 for Funcionario, 5 becomes 05 for Mes. Codes that are too long, hold
    // a letter or are empty come back unchanged, and Nenhum fills nothing.
    const Caso casos[] = {
        {TipoCodigo::Funcionario, "7", "000007"},     {TipoCodigo::Funcionario, " 12 ", "000012"},
        {TipoCodigo::Funcionario, "000007", "000007"}, {TipoCodigo::Funcionario, "1234567", "1234567"},
        {TipoCodigo::Funcionario, "A7", "A7"},         {TipoCodigo::Funcionario, "", ""},
        {TipoCodigo::Item, "1", "001"},                {TipoCodigo::Papel, "28", "028"},
        {TipoCodigo::Cargo, "4", "004"},               {TipoCodigo::Sindicato, "2", "002"},
        {TipoCodigo::Tomador, "3", "003"},             {TipoCodigo::Plantao, "9", "009"},
        {TipoCodigo::Linha, "15", "015"},              {TipoCodigo::Afastamento, "5", "005"},
        {TipoCodigo::Responsavel, "1", "001"},
        {TipoCodigo::Mes, "5", "05"},                  {TipoCodigo::Mes, "12", "12"},
        {TipoCodigo::Nenhum, "7", "7"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CompletaCodigo(c.tipo, QString::fromLatin1(c.digitado)), QString::fromLatin1(c.gravado)) << c.digitado;

    // Lists the forms from the full width down to the bare number, dropping one leading zero at a
    // time: 120 gives four forms because its last zero is significant. A code with a letter has
    // only its own form.
    EXPECT_EQ(formasCodigo(TipoCodigo::Funcionario, "7"), (QStringList{"000007", "00007", "0007", "007", "07", "7"}));
    EXPECT_EQ(formasCodigo(TipoCodigo::Funcionario, "120"), (QStringList{"000120", "00120", "0120", "120"}));
    EXPECT_EQ(formasCodigo(TipoCodigo::Funcionario, "A7"), QStringList{"A7"});

    // Digits compare by value, so leading zeros do not count, but 7 and 70 differ; with a letter,
    // added zeros make another code.
    EXPECT_TRUE(mesmoCodigo("7", "000007"));
    EXPECT_TRUE(mesmoCodigo("007", "7"));
    EXPECT_FALSE(mesmoCodigo("7", "000070"));
    EXPECT_FALSE(mesmoCodigo("A", "000A"));
}

TEST(Codigos, EveryZeroFilledFieldIsAnAlphaFieldOfItsKindsWidth)
{
    // A kind whose width differs from its field's would fill codes the table refuses or that
    // nothing else reads.
    int vistos = 0;
    for (const plat::TableDef& t : tabelasEmpresa())
        for (const plat::FieldDef& f : t.fields) {
            const TipoCodigo tipo = tipoCodigoDoCampo(t.name, f.name);
            if (tipo == TipoCodigo::Nenhum) continue;
            ++vistos;
            EXPECT_EQ(f.type, plat::FieldType::Alpha) << t.name.toStdString() << "." << f.name.toStdString();
            EXPECT_EQ(f.size, larguraCodigo(tipo)) << t.name.toStdString() << "." << f.name.toStdString();
        }
    // Without the count the test would pass even if tipoCodigoDoCampo returned Nenhum for every
    // field.
    EXPECT_EQ(vistos, 27);
    EXPECT_EQ(tipoCodigoDoCampo("ocorrenc.DB", "codfun"), TipoCodigo::Funcionario);
    EXPECT_EQ(tipoCodigoDoCampo("CENTCUST.db", "COD_CCUSTO"), TipoCodigo::Nenhum);
    EXPECT_EQ(tipoCodigoDoCampo("BANCO.db", "COD_BANCO"), TipoCodigo::Nenhum);
    EXPECT_EQ(tipoCodigoDoCampo("CADFUN.db", "CARGO"), TipoCodigo::Nenhum);   // a number field
}

TEST(Codigos, RangesCompareFilledEndsAndStoredCodes)
{
    const FaixaCodigos faixa(TipoCodigo::Funcionario, "1", "10");
    EXPECT_TRUE(faixa.ativa());
    EXPECT_EQ(faixa.inicial(), "000001");
    EXPECT_EQ(faixa.final(), "000010");
    // Codes are filled before the comparison: 7 becomes 000007 and lies inside, 70 becomes 000070
    // and lies past 000010. Left unfilled, 7 would sort after 000010 and be refused.
    for (const char* dentro : {"000001", "000007", "7", "07", "10", "000010"}) EXPECT_TRUE(faixa.contem(dentro)) << dentro;
    for (const char* fora : {"000000", "000011", "11", "70", "A1", ""}) EXPECT_FALSE(faixa.contem(fora)) << fora;
    // Without both ends a range holds every code, as the forms have it.
    EXPECT_FALSE(FaixaCodigos(TipoCodigo::Funcionario, "1", "").ativa());
    EXPECT_TRUE(FaixaCodigos(TipoCodigo::Funcionario, "", "10").contem("999999"));
    EXPECT_EQ(codigoDoCampoS(4), "004");
    // A text is accepted as well as a number, and the text 000 counts as zero, so it names no code
    // either.
    EXPECT_EQ(codigoDoCampoS("4"), "004");
    EXPECT_EQ(codigoDoCampoS(0), "");
    EXPECT_EQ(codigoDoCampoS("000"), "");
    EXPECT_EQ(codigoDoCampoS(QVariant()), "");
    EXPECT_EQ(codigoDoCampoS(""), "");
}
