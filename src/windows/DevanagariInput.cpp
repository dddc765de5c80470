#include "windows/DevanagariInput.h"

bool DevanagariInput::converts()
{
    return false;
}

QString DevanagariInput::toKrutiDev(const QString& text)
{
    return text;
}
