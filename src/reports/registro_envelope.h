#pragma once
// The payslip's part of the reports library's registration with the menu.
void RegistraFormEnvelope();
