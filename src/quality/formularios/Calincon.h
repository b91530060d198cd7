// The non-conformity reports (fCALINCON, "Introducción de Informes de No
// Conformidad", NOCONFM): a report's header (number, date, origin, document,
// situation) above the pages "No Conformidad", "Resolución" and
// "Observaciones". The document reference brings the account, article and
// quantity of what it names and must exist ("OT:" and unknown prefixes are
// not checked); a resolved report is edited or deleted only with the process
// right to revoke it; the resolve buttons store the follow-up report
// (NoConformidades.h). A new report whose number another workstation took
// meanwhile is saved under the next free one.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfCALINCON : public TFormMaestro
{
public:
    TfCALINCON(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    TSpeedButton *pbGenerar_Inutilidad = nullptr, *pbGenerar2_Recuperable = nullptr, *pbImprimir = nullptr;

    // The checks of one control's field (empty: the whole record), each
    // section on its own so that several warnings may follow one another.
    bool ValidacionDatosOK(const QString &Campo);
    void pbGenerarInforme(TComponent *Sender);
    void EditOrigenDropDown(TComponent *Sender);
    // The non-conformity listing on the current report.
    void pbImprimirClick(TComponent *Sender);
    // The user may revoke resolved reports.
    static bool PuedeRevocarResueltos();

protected:
    void ComprobarRegistro() override;
    void ComprobarEliminacion() override;
};

TDeclaracionMaestro DeclaracionInformesNC();

} // namespace qvn
