// Check digits of CPF, PIS, CNPJ and CEI, on numbers whose sums were worked out by hand.
#include "domain/digitoverificador.h"

#include <gtest/gtest.h>

// CPF and CNPJ end in two check digits, the second computed with the first included, while PIS and
// CEI end in one. A wrong first digit and a wrong second digit therefore get rows of their own.
TEST(DigitoVerificador, TableOfNumbersWorkedByHand)
{
    // numero is text so that a row can carry a mask, a letter, too many digits or leading zeros,
    // none of which a number could hold.
    struct Caso { Documento d; const char* numero; bool valido; };
    // Masked and bare spellings of one number must agree, and a short number is filled with zeros
    // on the left: "60" is checked as 00000000060. Too many digits are refused instead of being
    // cut. For CEI the tens and units of the sum are added before subtracting from 10: 11 gives
    // 1+1 = 2 and the digit 8.
    const Caso casos[] = {
        // CPF 529.982.247-25: 5*10+2*9+9*8+9*7+8*6+2*5+2*4+4*3+7*2 = 295, 295 % 11 = 9, 11-9 = 2;
        // with the 2: ...+2*2 under weights 11..2 = 347, 347 % 11 = 6, 11-6 = 5.
        {Documento::Cpf, "529.982.247-25", true},
        {Documento::Cpf, "52998224725", true},
        {Documento::Cpf, "529.982.247-24", false},   // second digit wrong
        {Documento::Cpf, "529.982.247-15", false},   // first digit wrong
        // 111.444.777-35: 162 % 11 = 8 -> 3; 204 % 11 = 6 -> 5.
        {Documento::Cpf, "111.444.777-35", true},
        // 012.345.678-90: 156 % 11 = 2 -> 9; 210 % 11 = 1 -> 0 (a remainder below 2 gives 0).
        {Documento::Cpf, "012.345.678-90", true},
        {Documento::Cpf, "1234567890", true},        // a number field lost the leading zero
        {Documento::Cpf, "012.345.678-91", false},
        {Documento::Cpf, "5299822472X", false},
        {Documento::Cpf, "529982247250", false},     // twelve digits
        // PIS 123.45678.90-0: 1*3+2*2+3*9+4*8+5*7+6*6+7*5+8*4+9*3+0*2 = 231, 231 % 11 = 0, 11-0 = 11 -> 0.
        {Documento::Pis, "123.45678.90-0", true},
        {Documento::Pis, "123.45678.90-1", false},
        // 100.00000.00-8: 1*3 = 3, 11-3 = 8.
        {Documento::Pis, "10000000008", true},
        {Documento::Pis, "10000000001", false},
        // 000.00000.06-0: 6*2 = 12, 12 % 11 = 1, 11-1 = 10 -> 0.
        {Documento::Pis, "00000000060", true},
        {Documento::Pis, "60", true},
        {Documento::Pis, "00000000061", false},
        // 123.45678.91-9: 233 % 11 = 2, 11-2 = 9.
        {Documento::Pis, "12345678919", true},
        // CNPJ 11.222.333/0001-81: 1*5+1*4+2*3+2*2+2*9+3*8+3*7+3*6+0+0+0+1*2 = 102, 102 % 11 = 3 -> 8;
        // with the 8 under weights 6,5,4,3,2,9,8,7,6,5,4,3,2: 120, 120 % 11 = 10 -> 1.
        {Documento::Cnpj, "11.222.333/0001-81", true},
        {Documento::Cnpj, "11222333000181", true},
        {Documento::Cnpj, "11.222.333/0001-80", false},
        {Documento::Cnpj, "11.222.333/0001-91", false},
        // 12.345.678/0001-95: 222 % 11 = 2 -> 9; 237 % 11 = 6 -> 5.
        {Documento::Cnpj, "12.345.678/0001-95", true},
        {Documento::Cnpj, "12.345.678/0001-59", false},
        {Documento::Cnpj, "112223330001810", false},  // fifteen digits
        // CEI 12.345.67890/1-0: 7*1+4*2+1*3+8*4+5*5+2*6+1*7+6*8+3*9+7*0+4*1 = 173, 7+3 = 10, 10-0 = 10 -> 0.
        {Documento::Cei, "12.345.67890/1-0", true},
        {Documento::Cei, "123456789012", false},
        // 110000000008: 7+4 = 11, 1+1 = 2, 10-2 = 8. 100000000003: 7, 10-7 = 3.
        {Documento::Cei, "110000000008", true},
        {Documento::Cei, "100000000003", true},
        {Documento::Cei, "100000000004", false},
        {Documento::Cei, "1234567890100", false},     // thirteen digits
    };
    // Printing the number tells which row failed, since all of them share this one line.
    for (const Caso& c : casos)
        EXPECT_EQ(DigitoVerificadorValido(c.d, QString::fromLatin1(c.numero)), c.valido) << c.numero;
}
