// The inspection report entry (fCALIINSP, "Introducción de Inspecciones"):
// a report's header (INSPECC) with its document, control range, quantities,
// operator and demerit above the grid of its lines (LINSPECC), one per
// inspected characteristic, with the measured values and the state. The
// document must exist and proposes the quantity, account and article; the
// range must exist and gives its level and pieces-counting switch; a stored
// report keeps its document; a new report gets its range's lines; a line's state is one of its list at every
// post, and a mean value outside the specification is warned of.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfCALIINSP : public TFormMaestro
{
public:
    TfCALIINSP(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    TQVNTable *Table2 = nullptr; // the lines (the master's detail)

    // The checks of one header field (empty: all of them before a post);
    // each failure is warned of, all of them run.
    bool ValidacionDatosOK(const QString &Campo);
    // Leaving "Documento": the quantity, account and article the document proposes.
    void EditNumeroDocumentoExit(TComponent *Sender);
    // The checks of the line being posted.
    void Table2BeforePost(TDataSet *DataSet);

protected:
    void ComprobarRegistro() override;

private:
    QString documentoAnterior_; // the document of the report when its edit began
    bool insertado_ = false;    // the header being posted is a new report
};

TDeclaracionMaestro DeclaracionInspecciones();

} // namespace qvn
