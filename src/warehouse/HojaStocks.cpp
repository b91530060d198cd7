/*
 * Puts three captioned read-only edits on a tab page and fills them with texts the warehouse
 * module has already formatted. The constructor builds the edits through one local helper and ties
 * the colouring of the available figure to its change event, so Mostrar just sets texts and the
 * colour follows.
 */
#include "HojaStocks.h"

#include "MDAlmacen.h"

#include <genew/forms/DibujoEstandar.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <QApplication>

namespace qvn {

THojaStocks::THojaStocks(TForm &Form, TTabSheet *Pagina)
{
    const auto cifra = [&](const char *Nombre, const char *Rotulo, int x) {
        Form.Add<TLabel>(Pagina, QStringLiteral("Label") + QLatin1String(Nombre), TBounds{x, 8, 150, 16},
                         [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Rotulo)); });
        return Form.Add<TEdit>(Pagina, QString::fromLatin1(Nombre), TBounds{x, 26, 150, 23}, [](TEdit &e) {
            e.SetReadOnly(true);
            e.setAlignment(Qt::AlignRight);
        });
    };
    EditDisponible = cifra("EditDisponible", "Disponible", 8);
    EditPteEnviar = cifra("EditPteEnviar", "Pte.Enviar", 166);
    EditPteRecibir = cifra("EditPteRecibir", "Pte.Recibir", 324);
    // The sign is read from the first character of the text: "-5 kg" turns red, while "5 kg" takes
    // the application's own text colour again.
    EditDisponible->SetOnChange([this](TComponent *) {
        QPalette paleta = EditDisponible->palette();
        paleta.setColor(QPalette::Text, EditDisponible->Text().startsWith(u'-')
                                            ? ColorMejorado(QColor(255, 0, 0))
                                            : QApplication::palette().color(QPalette::Text));
        EditDisponible->setPalette(paleta);
    });
}

void THojaStocks::Mostrar(const QString &CodigoArticulo)
{
    // Cleared before the checks, so an empty code or an absent module leaves no figure of the
    // previous article on the page.
    for (TEdit *e : {EditDisponible, EditPteEnviar, EditPteRecibir})
        e->SetText({});
    if (!MDAlmacen || CodigoArticulo.isEmpty())
        return;
    EditDisponible->SetText(MDAlmacen->TextoDisponible(CodigoArticulo, QStringLiteral("Venta")));
    EditPteEnviar->SetText(MDAlmacen->TextoPteEnviar(CodigoArticulo));
    EditPteRecibir->SetText(MDAlmacen->TextoPteRecibir(CodigoArticulo));
}

} // namespace qvn
