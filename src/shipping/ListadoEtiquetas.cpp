/*
 * Collects the note, customer and date ranges of a shipping listing and lets the listing run once
 * they pass the checks. The constructor builds the boxes and opens the number ranges wide, while
 * PrepararRangos fills in the dates and takes over a preset note range. A click on the button runs
 * the checks first and only then calls Listado, which the derived form supplies and which can read
 * the boxes as text through Rangos.
 */
#include "ListadoEtiquetas.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TFormListadoEtiquetas::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TFormListadoEtiquetas"), &TFormListadoDocumento::StaticMetaClass())
            .Method(QStringLiteral("pbListarClick"), &TFormListadoEtiquetas::pbListarClick)
            .Method(QStringLiteral("Listado"), &TFormListadoEtiquetas::Listado);
    return meta;
}

TFormListadoEtiquetas::TFormListadoEtiquetas(TComponent *AOwner, const QString &Nombre, int AnchoListar)
    : TFormListadoDocumento(AOwner, Nombre)
{
    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), AnchoListar,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    PanelParametros = Add<TPanel>(this, QStringLiteral("PanelParametros"), TAlign::alClient);
    // CrearRangos receives the addresses of the six box pointers, which have no initial value in
    // the class, so nothing may use them before this call.
    PiePanel = CrearRangos(PanelParametros, 270,
                           {
                               {"Albaran", "Albarán", &DesdeAlbaran, &HastaAlbaran, 9},
                               {"Cliente", "Cliente", &DesdeCliente, &HastaCliente, 9},
                               {"Fecha", "Fecha", &DesdeFecha, &HastaFecha, 10},
                           });
    for (auto [desde, hasta] : {std::pair{DesdeAlbaran, HastaAlbaran}, std::pair{DesdeCliente, HastaCliente}}) {
        desde->SetText(QStringLiteral("0"));
        hasta->SetText(QStringLiteral("999999999"));
    }
}

void TFormListadoEtiquetas::CrearVisualizacionPrevia(int Y)
{
    VisualizacionPrevia = Add<TCheckBox>(PanelParametros, QStringLiteral("VisualizacionPrevia"), TBounds{8, Y, 200, 17},
                                         [](TCheckBox &c) {
                                             c.SetCaption(QStringLiteral("Visualización Previa"));
                                             c.SetChecked(true);
                                         });
}

bool TFormListadoEtiquetas::PrepararRangos(int &Desde, int &Hasta)
{
    // Two digits of the year are enough here: 2024 % 100 gives 24, so the boxes read 1/1/24 and
    // 31/12/24.
    const QString anio = QString::number(Clock::Today().year() % 100);
    DesdeFecha->SetText(QStringLiteral("1/1/") + anio);
    HastaFecha->SetText(QStringLiteral("31/12/") + anio);
    // One end other than 0 makes a preset: 0 and 15 fills the boxes with 0 and 15.
    if (Desde == 0 && Hasta == 0)
        return false;
    DesdeAlbaran->SetText(QString::number(Desde));
    HastaAlbaran->SetText(QString::number(Hasta));
    // Both ends are the caller's variables. Zeroing them uses the preset up, so a second call with
    // them returns false and leaves the note boxes alone.
    Desde = Hasta = 0;
    return true;
}

bool TFormListadoEtiquetas::ParametrosCorrectos()
{
    return ParametrosCorrectos({});
}

bool TFormListadoEtiquetas::ParametrosCorrectos(std::initializer_list<std::pair<TEdit *, const char *>> Otros)
{
    // A missing format is remembered instead of returning at once, so the boxes are still checked;
    // the first bad box does end the checks.
    bool correcto = true;
    if (FormatoElegido().isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe definir el Formato del Impreso"));
        correcto = false;
    }
    const std::pair<TEdit *, const char *> rangos[] = {{DesdeAlbaran, "Desde Albaran"},
                                                       {HastaAlbaran, "Hasta Albaran"},
                                                       {DesdeCliente, "Desde Cliente"},
                                                       {HastaCliente, "Hasta Cliente"}};
    for (const auto &[edit, titulo] : rangos)
        if (!EsEnteroValido(edit->Text(), QString::fromUtf8(titulo)))
            return false;
    for (const auto &[edit, titulo] : Otros)
        if (!EsEnteroValido(edit->Text(), QString::fromUtf8(titulo)))
            return false;
    // The flag comes last because && stops at the first false: the dates are checked even when the
    // format is missing.
    return EsFechaValida(DesdeFecha->Text(), QStringLiteral("Desde Fecha")) &&
           EsFechaValida(HastaFecha->Text(), QStringLiteral("Hasta Fecha")) && correcto;
}

void TFormListadoEtiquetas::pbListarClick(TComponent *)
{
    if (Listando() || !ParametrosCorrectos())
        return;
    // A named object, so that it lasts until Listado has returned or thrown.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    Listado();
}

TRangosEtiquetasEnvio TFormListadoEtiquetas::Rangos() const
{
    return {DesdeAlbaran->Text(), HastaAlbaran->Text(), DesdeCliente->Text(),
            HastaCliente->Text(), DesdeFecha->Text(),   HastaFecha->Text()};
}

} // namespace qvn
