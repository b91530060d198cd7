// The parameters of the quality listings, written by the form that opens a
// listing just before it opens it, and consumed (the ranges cleared) by the
// listing's creation; the types keep their value until written again.
#pragma once

#include <QString>

namespace qvn {

// Inspection reports: "Recepcion" selects the receipt formats, any other type those of orders.
extern QString TipoInspeccion;
extern QString InformeInspeccionDesde, InformeInspeccionHasta;
extern QString DocumentoInspeccionDesde, DocumentoInspeccionHasta;
// Inspection labels.
extern QString TipoEtiquetaInspeccion;
extern QString EtiquetaInformeDesde, EtiquetaInformeHasta;
extern QString EtiquetaDocumentoDesde, EtiquetaDocumentoHasta;
// Non-conformity reports.
extern QString InformeNCDesde, InformeNCHasta, FechaInformeNCDesde, FechaInformeNCHasta;
// Quality certificates (kept after the listing reads them): delivery-note
// lines "note/line" joined by ","; document keys and batches, one a line, or "Todos".
extern QString LineasAlbaranCertificado, DocumentosCertificado, LotesCertificado;
// Control ranges.
extern QString GamaControlDesde, GamaControlHasta;

// The upper bound of a document range that takes every reference: twenty "z".
const QString &DocumentoHastaTodos();

} // namespace qvn
