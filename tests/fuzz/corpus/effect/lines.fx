#line 5 "Other.fxh"
float a;
#line 9 ""
float b;
