#pragma once
// The report toolkit: what every report and document form of this library builds on.
//
// A report is three pieces:
//  1. The form (formrelatorio.h): derive from TFormRelatorio with the form's OpcoesFormRelatorio
//     (object name, title panel text, button names); put the inputs into `Conteudo`; end the
//     constructor with FormCreate() (CaptionSessao, RestauraPosicaoForm, Enter to next). The
//     form is a thin view: BotaoImprimirClick() reads the boxes into the report's options
//     and calls the report class.
//  2. The report class, without widgets: it reads the tables, writes the pages through a
//     SessaoImpressao (sessaoimpressao.h) and shows messages through plat::messages():
//       - typed boxes are read with LeNumero / LeInteiro / LeData (entrada.h; the overloads
//         with the box's label put it in front of the message) BEFORE the destination dialog;
//         an ErroEntrada is shown in an error box (plat::showError) and nothing is opened;
//       - s.EscolheDestino(); if (!SessaoImpressao::Confirma()) return; if (!s.Abre(132)) return;
//       - pages: s.motor().CabecalhoPadrao(title, subtitle), s.motor().EscreveTexto(l, c, text);
//       - a missing catalogue or master row: s.avisos().Avisa(code, text) (once per code);
//       - lookups of positions and unions by "%3.3d" (ChaveCodigo3) in a CadastroEmMemoria
//         (cadastros.h); a missing row prints empty texts and zeros;
//       - name ranges through FaixaTexto (a final name of only "z" has no end);
//       - s.Conclui() at the end; any exception or early return after Abre discards the
//         output and empties TituloRelatorio.
//  3. Formats (formatos.h): "%w.2n" FormataN, "%w.wd" FormataD, "#,##0.00" FormataValor,
//     "R$ ..." FormataReais, shortest decimal DecimalCurto, long date DataPorExtenso, the
//     payroll period PeriodoFolha; Brazilian separators whatever the locale.
//
// Documents without the standard header (one page per document and copy, texts at line and
// column, longer documents as successive pages): documentos.h (Rota, Emissor, Pagina).
//
// Registration: add one RegistraForm("TfoXxx", ...) line to RegistraFormsRelatorios()
// (registro.cpp).
//
// Tests: tests/reports/relatoriofixture.h gives a fresh prefix with a company data folder
// made from the catalogue behind the alias "Folha", the login state the page header reads,
// a pinned clock (05/03/2026 14:07:09), scripted message boxes, a recording launcher, and
// a scripted destination dialog installed as the page engine (the real engine's pages,
// the dialog answered with a destination and lines per page); SaidaGerada() gives the bytes
// of the report file and ComparaGolden() pins them under tests/golden/reports/.
#include "cadastros.h"
#include "entrada.h"
#include "formatos.h"
#include "formrelatorio.h"
#include "sessaoimpressao.h"
