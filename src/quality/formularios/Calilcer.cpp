/*
 * Asks for batches, documents and grouping, and prints the matching quality certificates. On
 * creation the form loads its formats and takes over the documents and batches that another
 * program left in shared variables, if there are any. Listing builds a print engine for the chosen
 * format, fills its two temporary tables from the selection and prints them unless the user
 * cancelled meanwhile.
 */
#include "Calilcer.h"

#include <quality/CertificadosCalidad.h>
#include <quality/ParametrosListadosCalidad.h>

#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

// Built on the first call and shared by all instances. It registers the two handlers by name on
// top of those of the parent form.
const TMetaClass &TfCALILCER::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfCALILCER"), &TFormListadoAlmacen::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfCALILCER::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfCALILCER::pbListarClick);
    return meta;
}

TfCALILCER::TfCALILCER(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fCALILCER"), QStringLiteral("Certificado Calidad"))
{
    SetCaption(QStringLiteral("Listado de Certificados de Calidad"));
    SetClientSize(440, 300);
    const auto memo = [this](const char *Nombre, int x) {
        return Add<TMemo>(PanelParametros, QString::fromLatin1(Nombre), TBounds{x, 58, 200, 120},
                          [](TMemo &m) { m.SetText(QStringLiteral("Todos")); });
    };
    EtiquetaParametro("LabelNumerosLote", "Números de Lote:", {8, 40, 200, 17});
    NumerosLote = memo("NumerosLote", 8);
    EtiquetaParametro("LabelNumerosDocumento", "Números de Documento:", {220, 40, 200, 17});
    NumerosDocumento = memo("NumerosDocumento", 220);
    AgruparInformesPorDocumento = Add<TCheckBox>(PanelParametros, QStringLiteral("AgruparInformesPorDocumento"),
                                                 TBounds{8, 186, 300, 17}, [](TCheckBox &c) {
                                                     c.SetCaption(QStringLiteral("Agrupar Informes por Documento"));
                                                     c.SetChecked(true);
                                                 });
    ColocarVisualizacionPrevia(210);
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfCALILCER::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos();
    // The documents decide: without them the preset batches are not taken over either.
    if (DocumentosCertificado.isEmpty())
        return;
    // The preset holds one document per CRLF line. "B", "A", "B" becomes "A", "B": blank lines are
    // dropped, the rest sorted and repeats removed. The batches below only have their line ends
    // converted.
    QStringList documentos = DocumentosCertificado.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    documentos.sort();
    documentos.removeDuplicates();
    NumerosDocumento->SetText(documentos.join(u'\n'));
    NumerosLote->SetText(QString(LotesCertificado).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TfCALILCER::pbListarClick(TComponent *)
{
    if (Listando() || FormatoDefinido().isEmpty())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    const auto motor =
        MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraCabeceraCertificados(), EstructuraLineasCertificados());
    if (!motor)
        return;
    // The detail index begins with the two fields that link it to the header, in the same order.
    // Linea and LineaMemo then order the lines within each certificate.
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("NumeroDocumento;CampoClasificacion;Linea;LineaMemo"));
    motor->LTemporal->SetMasterFields(QStringLiteral("NumeroDocumento;CampoClasificacion"));
    // Cleared before the filling starts, because the callback below reads this shared flag and a
    // cancellation left from an earlier listing would stop the new one.
    ListadoCancelado = false;
    TSeleccionCertificados seleccion;
    seleccion.Documentos = NumerosDocumento->Lines();
    seleccion.Lotes = NumerosLote->Lines();
    // The delivery-note lines have no control on the form, so they come straight from the shared
    // variable at the moment of listing.
    seleccion.LineasAlbaran = LineasAlbaranCertificado;
    seleccion.Agrupar = AgruparInformesPorDocumento->Checked();
    RellenarCertificadosCalidad(*motor->Temporal, *motor->LTemporal, seleccion, [] { return ListadoCancelado; });
    if (!ListadoCancelado)
        motor->ImprimirDocumento();
}

} // namespace qvn
