float a[999999];
