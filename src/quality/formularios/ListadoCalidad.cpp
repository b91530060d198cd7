/*
 * Builds the parameter panel of the quality listings and reads it back as ranges. The chosen radio
 * button decides the document type given to the base form, whose formats are then reloaded, so
 * button and formats change together. TomarParametros writes an opener's presets over the default
 * texts. RangosCorrectos has to pass before Rangos is used, because Rangos converts the texts
 * without checking them.
 */
#include "ListadoCalidad.h"

#include <quality/ParametrosListadosCalidad.h>

#include <genew/data/FuncionesValores.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TFormListadoCalidad::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TFormListadoCalidad"), &TFormListadoAlmacen::StaticMetaClass());
    return meta;
}

TFormListadoCalidad::TFormListadoCalidad(TComponent *AOwner, const QString &Nombre, const TTipos &Tipos)
    : TFormListadoAlmacen(AOwner, Nombre, QString::fromLatin1(Tipos.TipoRecepcion)), tipos_(Tipos)
{
    const auto radio = [this](const char *Nombre, const char *Texto, TBounds Limites) {
        return Add<TRadioButton>(PanelParametros, QString::fromLatin1(Nombre), Limites, [this, Texto](TRadioButton &r) {
            r.SetCaption(QString::fromUtf8(Texto));
            r.SetOnClick([this](TComponent *Sender) { TipoClick(Sender); });
        });
    };
    EtiquetaParametro("LabelTipoImpreso", "Tipo Impreso", {8, 40, 130, 17});
    TipoRecepcion = radio(Tipos.NombreRecepcion, Tipos.TituloRecepcion, {140, 38, 140, 20});
    TipoOtro = radio(Tipos.NombreOtro, Tipos.TituloOtro, {290, 38, 140, 20});
    // Agrees with the TipoRecepcion type already handed to the base constructor.
    TipoRecepcion->SetChecked(true);
    EtiquetaParametro("LabelDesde", "Desde", {140, 66, 140, 17});
    EtiquetaParametro("LabelHasta", "Hasta", {290, 66, 140, 17});
    EtiquetaParametro("LabelInforme", "Desde Informe", {8, 88, 130, 17});
    DesdeInforme = EditParametro("DesdeInforme", {140, 84, 140, 23}, 9, QStringLiteral("0"));
    HastaInforme = EditParametro("HastaInforme", {290, 84, 140, 23}, 9, QStringLiteral("999999999"));
    EtiquetaParametro("LabelDocumento", "Desde Documento", {8, 114, 130, 17});
    DesdeDocumento = EditParametro("DesdeDocumento", {140, 110, 140, 23}, 20, {});
    HastaDocumento = EditParametro("HastaDocumento", {290, 110, 140, 23}, 20, DocumentoHastaTodos());
}

void TFormListadoCalidad::TipoClick(TComponent *Sender)
{
    // A sender other than the TipoRecepcion button selects the other type. The type is set before
    // the formats are loaded, so that the list is the new kind's.
    SetTipoDocumento(QString::fromLatin1(Sender == TipoRecepcion ? tipos_.TipoRecepcion : tipos_.TipoOtro));
    CargarFormatos();
}

void TFormListadoCalidad::TomarParametros(const QString &Tipo, QString &DesdeInformeParametro,
                                          QString &HastaInformeParametro, QString &DesdeDocumentoParametro,
                                          QString &HastaDocumentoParametro)
{
    // An empty Tipo counts as "Recepcion"; other texts pick TipoOtro.
    TRadioButton *elegido = Tipo == u"Recepcion" || Tipo.isEmpty() ? TipoRecepcion : TipoOtro;
    elegido->SetChecked(true);
    TipoClick(elegido);
    // The two report numbers alone tell whether there are presets. With both empty the boxes keep
    // their defaults; with either one given, all four boxes are overwritten, even by an empty
    // text.
    if (DesdeInformeParametro.isEmpty() && HastaInformeParametro.isEmpty())
        return;
    DesdeInforme->SetText(DesdeInformeParametro);
    HastaInforme->SetText(HastaInformeParametro);
    DesdeDocumento->SetText(DesdeDocumentoParametro);
    HastaDocumento->SetText(HastaDocumentoParametro);
    // These are references to the opener's own strings, so clearing them keeps the presets from
    // being applied again at the next opening.
    for (QString *parametro :
         {&DesdeInformeParametro, &HastaInformeParametro, &DesdeDocumentoParametro, &HastaDocumentoParametro})
        parametro->clear();
}

bool TFormListadoCalidad::RangosCorrectos()
{
    // The format is told about and the numbers still checked, the first bad one alone.
    const bool formato = !FormatoDefinido().isEmpty();
    return EsEnteroValido(DesdeInforme->Text(), QStringLiteral("Desde Informe")) &&
           EsEnteroValido(HastaInforme->Text(), QStringLiteral("Hasta Informe")) && formato;
}

TRangosInspeccion TFormListadoCalidad::Rangos() const
{
    TRangosInspeccion rangos;
    // Text that is not a whole number would silently become 0 here.
    rangos.DesdeInforme = DesdeInforme->Text().trimmed().toLongLong();
    rangos.HastaInforme = HastaInforme->Text().trimmed().toLongLong();
    rangos.DesdeDocumento = DesdeDocumento->Text();
    rangos.HastaDocumento = HastaDocumento->Text();
    return rangos;
}

} // namespace qvn
