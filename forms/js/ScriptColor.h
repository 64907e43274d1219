#pragma once
// The colour conversion of the script objects' colour arrays.

// The RGB colour of a CMYK colour (components 0 to 1): the multilinear
// interpolation over the unit CMYK cube of the RGB values given at its
// corners. Neither the inputs nor the result are clamped.
void CmykToRgbColor(double c, double m, double y, double k, double *rgb);
