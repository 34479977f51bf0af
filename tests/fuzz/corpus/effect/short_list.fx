float4 v = {1, 2, 3};
