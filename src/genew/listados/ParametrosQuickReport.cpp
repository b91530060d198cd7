/*
 * Adapts a report's look to the general listing parameters by walking the components owned by the
 * form. The parameters are read into one structure, then the left margin, the logo, the colour
 * scheme and finally the compression are applied. The changes are made on the components
 * themselves, in place, so compressing the same form twice shrinks it twice. Errors are swallowed,
 * and whatever was changed before one stays changed.
 */
#include "ParametrosQuickReport.h"

#include "ServiciosQR.h"

#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/report/QuickRep.h>

#include <cmath>
#include <typeinfo>

namespace qvn {

namespace {

const QColor kBlanco(255, 255, 255);
const QColor kNegro(0, 0, 0);
const QColor kPlata(0xC0, 0xC0, 0xC0);

// Accepts a decimal comma or point: "0,9" gives 0.9. Empty or unreadable text gives 0, which the
// code below takes as leaving that setting alone.
double Numero(const QString &Texto)
{
    return QString(Texto).replace(u',', u'.').toDouble();
}

// Truncation toward zero of a product, without the binary fraction's noise
// (100 × 0.9 is 90, not 89).
double Truncado(double Valor)
{
    return std::trunc(Valor + std::copysign(1e-9, Valor));
}

bool EsBanda(TComponent *C)
{
    return dynamic_cast<TQRBand *>(C) || dynamic_cast<TQRChildBand *>(C) || dynamic_cast<TQRSubDetail *>(C);
}

bool FuenteBlanca(const TQRPrintable &P)
{
    return P.Font().Color == kBlanco;
}

void AplicarTramas(TComponent *Sender, const QString &Tramas)
{
    // The standard scheme only puts a black background behind white-lettered labels; bands and
    // other components keep their colours.
    if (Tramas == u"Standard") {
        for (int i = 0; i < Sender->ComponentCount(); ++i)
            if (auto *etiqueta = dynamic_cast<TQRLabel *>(Sender->Components(i)); etiqueta && FuenteBlanca(*etiqueta))
                etiqueta->SetColor(kNegro);
        return;
    }
    // Silver bands must turn white in a pass of their own, because the next loop copies band
    // colours into labels and texts, and a label may come before its band in the component list.
    for (int i = 0; i < Sender->ComponentCount(); ++i)
        if (auto *banda = dynamic_cast<TQRCustomBand *>(Sender->Components(i));
            banda && EsBanda(banda) && banda->Color() == kPlata)
            banda->SetColor(kBlanco);
    // A value that matches none of the names, an empty one included, still whitens the bands and
    // gives white-lettered labels a black background.
    const bool sinColor = Tramas == u"Basica" || Tramas == u"Blanco y Negro";
    const bool blancoYNegro = Tramas == u"Blanco y Negro";
    for (int i = 0; i < Sender->ComponentCount(); ++i) {
        TComponent *componente = Sender->Components(i);
        // A component without a band gets an invalid colour, the same value used below for
        // transparent.
        const auto colorBanda = [](TQRPrintable *P) { return P->Band() ? P->Band()->Color() : QColor(); };
        if (auto *etiqueta = dynamic_cast<TQRLabel *>(componente)) {
            if (!FuenteBlanca(*etiqueta)) {
                etiqueta->SetColor(colorBanda(etiqueta));
                if (blancoYNegro)
                    etiqueta->Font().Color = kNegro;
            } else if (sinColor) {
                // White letters would vanish without their dark background, so they turn black and
                // a frame takes over the highlighting.
                etiqueta->Font().Color = kNegro;
                etiqueta->SetColor(QColor()); // transparent on the white page
                etiqueta->SetFrame(true);
            } else {
                etiqueta->SetColor(kNegro);
            }
        } else if (auto *texto = dynamic_cast<TQRDBText *>(componente)) {
            texto->SetColor(colorBanda(texto));
            if (blancoYNegro)
                texto->Font().Color = kNegro;
        } else if (auto *otro = dynamic_cast<TQRCustomLabel *>(componente); otro && blancoYNegro) {
            if (dynamic_cast<TQRSysData *>(otro) || dynamic_cast<TQRExpr *>(otro) || dynamic_cast<TQRMemo *>(otro))
                otro->Font().Color = kNegro;
        } else if (auto *figura = dynamic_cast<TQRShape *>(componente); figura && blancoYNegro) {
            figura->Pen().Color = kNegro;
        }
    }
}

void Comprimir(TComponent *Sender, const TParametrosQuickReport &P)
{
    const double F = P.FCompresionListados;
    const double L = P.FCompresionTLetraListados;
    const bool fuentePropia = P.TipoLetraListados == u"Por Defecto";
    // A factor of 0 means not set and would collapse everything to nothing. The second test leaves
    // an uncompressed report untouched, since the fixed shift of 4 below would move it even at
    // factor 1.
    if (F == 0 || L == 0 || (F == 1 && L == 1 && fuentePropia))
        return;
    const auto comprimir = [F](TQRPrintable *C) {
        // With a factor of 0.9, a left of 100 becomes 94 and a width of 50 becomes 45.
        C->SetLeft(Truncado(C->Left() * F) + 4);
        C->SetWidth(Truncado(C->Width() * F));
    };
    for (int i = 0; i < Sender->ComponentCount(); ++i) {
        TComponent *componente = Sender->Components(i);
        if (auto *banda = dynamic_cast<TQRCustomBand *>(componente); banda && EsBanda(banda)) {
            // Bands only have their font scaled; position and width stay. Sizes are cut to whole
            // numbers: 10 at 0.85 gives 8.
            banda->Font().Size = Truncado(banda->Font().Size * L);
        } else if (typeid(*componente) == typeid(TQRLabel) || dynamic_cast<TQRDBText *>(componente) ||
                   dynamic_cast<TQRMemo *>(componente) || dynamic_cast<TQRExpr *>(componente) ||
                   dynamic_cast<TQRSysData *>(componente)) {
            auto *texto = static_cast<TQRPrintable *>(dynamic_cast<TQRCustomLabel *>(componente));
            comprimir(texto);
            texto->Font().Size = Truncado(texto->Font().Size * L);
            if (!fuentePropia)
                texto->Font().Name = P.TipoLetraListados;
        } else if (dynamic_cast<TQRShape *>(componente) || dynamic_cast<TQRImage *>(componente)) {
            comprimir(static_cast<TQRPrintable *>(componente));
        }
    }
}

} // namespace

TParametrosQuickReport ParametrosQuickReportGenerales()
{
    // Refreshes the parameter table first, so that the values are not read from an outdated copy.
    if (ModuloDatos && ModuloDatos->ParamGenerales)
        TModuloDatos::RefrescarTabla(ModuloDatos->ParamGenerales);
    TParametrosQuickReport P;
    P.MargenIzquierdoImpresora = Numero(ParametroGeneralListados(QStringLiteral("MargenIzquierdoImpresora")));
    P.TipoCombinacionTramas = ParametroGeneralListados(QStringLiteral("TipoCombinacionTramas"));
    P.FCompresionListados = Numero(ParametroGeneralListados(QStringLiteral("FCompresionListados")));
    P.FCompresionTLetraListados = Numero(ParametroGeneralListados(QStringLiteral("FCompresionTLetraListados")));
    P.TipoLetraListados = ParametroGeneralListados(QStringLiteral("TipoLetraListados"), QStringLiteral("Por Defecto"));
    return P;
}

void AplicarParametrosQuickReport(TComponent *Sender, TQuickRep *QuickReport, const TParametrosQuickReport &P)
{
    if (!Sender)
        return;
    try {
        // A margin of 0 keeps the one the report was designed with.
        if (P.MargenIzquierdoImpresora != 0 && QuickReport)
            QuickReport->Page().LeftMargin = P.MargenIzquierdoImpresora;
        if (auto *logo = dynamic_cast<TQRImage *>(Sender->FindComponent(QStringLiteral("TituloLogotipoEmpresa"))))
            logo->SetStretch(false);
        AplicarTramas(Sender, P.TipoCombinacionTramas);
        Comprimir(Sender, P);
    } catch (...) {
        // The look is a nicety: the report prints as it stands.
    }
}

void AplicarParametrosQuickReport(TComponent *Sender, TQuickRep *QuickReport)
{
    try {
        // The parameters are read before the inner call is entered, so its own handler would not
        // catch a failure there.
        AplicarParametrosQuickReport(Sender, QuickReport, ParametrosQuickReportGenerales());
    } catch (...) {
        // As above: reading the parameters may fail without stopping the listing.
    }
}

} // namespace qvn
