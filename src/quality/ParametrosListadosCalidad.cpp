/*
 * Holds the listings' parameters as global strings, empty until written, and builds the open upper
 * bound for document ranges.
 */
#include <quality/ParametrosListadosCalidad.h>

namespace qvn {

QString TipoInspeccion;
QString InformeInspeccionDesde, InformeInspeccionHasta;
QString DocumentoInspeccionDesde, DocumentoInspeccionHasta;
QString TipoEtiquetaInspeccion;
QString EtiquetaInformeDesde, EtiquetaInformeHasta;
QString EtiquetaDocumentoDesde, EtiquetaDocumentoHasta;
QString InformeNCDesde, InformeNCHasta, FechaInformeNCDesde, FechaInformeNCHasta;
QString LineasAlbaranCertificado, DocumentosCertificado, LotesCertificado;
QString GamaControlDesde, GamaControlHasta;

// Lowercase "z" has a higher character code than digits, "/" and unaccented letters.
const QString &DocumentoHastaTodos()
{
    static const QString todos(20, u'z');
    return todos;
}

} // namespace qvn
